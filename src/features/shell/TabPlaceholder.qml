import QtQuick
import Zelvant

// Stands in for a tab's screen until that screen lands. A searchable one behaves like the list
// screens: it focuses its search field when asked while its own tab is the visible one.
Item {
    id: placeholder
    property int route
    readonly property int tabIndex: Route.tabIndex(route)
    property string title: L10n.t(Route.titleKey(route))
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
        anchors.margins: Theme.spacingL
    }

    Connections {
        target: SearchFocusRequest
        enabled: placeholder.searchable
        function onChanged() {
            if (Nav.isCurrentTab(placeholder.route)) search.input.forceActiveFocus()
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
