import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// Stands in for a tab's screen until that screen lands. A searchable one behaves like the list
// screens: it focuses its search field when asked while its own tab is the visible one.
Item {
    id: placeholder
    property int tabIndex
    property string title
    property string glyph
    property bool searchable: false
    readonly property alias searchField: search

    SearchField {
        id: search
        objectName: "search-" + placeholder.tabIndex
        visible: placeholder.searchable
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
    }

    Connections {
        target: SearchFocusRequest
        enabled: placeholder.searchable
        function onChanged() {
            if (HomeTab.tab === placeholder.tabIndex) search.input.forceActiveFocus()
        }
    }

    EmptyState {
        anchors.centerIn: parent
        width: parent.width
        icon: placeholder.glyph
        title: placeholder.title
        subtitle: L10n.t("home.placeholder")
    }
}
