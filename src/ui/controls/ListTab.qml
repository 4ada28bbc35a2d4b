pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The tab variant of ScreenPage, for a list inside a page that owns the header (a project's
// tabs, the finance tabs): the RecordListView body with its states and keys, and the add button.
// The page gives the tab the keys with focusList() when it shows the tab.
// objectNames: <namePrefix>Search, List, Empty, NoMatch, Add.
FocusScope {
    id: tab

    property string namePrefix: "tab"
    property var model: null
    property alias delegate: body.delegate
    readonly property alias list: body.list
    readonly property alias body: body
    property alias filters: body.filters
    property alias above: body.above
    property alias listHeader: body.listHeader
    property alias listFooter: body.listFooter
    property alias listSpacing: body.listSpacing

    // Off by default: a tab's list is short and most tab models do not search.
    property bool searchable: false
    property string searchHint: L10n.t("common.search")

    property string emptyIcon: "inbox"
    property string emptyTitle
    property string emptySubtitle
    property string emptyActionLabel: addToolTip
    property string emptyActionIcon: addIcon

    property bool canAdd: true
    property string addToolTip
    property string addIcon: "add"

    readonly property bool isEmpty: body.isEmpty
    readonly property string currentUuid: body.currentUuid

    signal addRequested()
    signal openRequested(string uuid)
    signal deleteRequested(string uuid)

    function focusList() { body.focusList() }

    RecordListView {
        id: body
        anchors.fill: parent
        anchors.topMargin: Theme.spacingM
        focus: true
        namePrefix: tab.namePrefix
        model: tab.model
        searchable: tab.searchable
        searchHint: tab.searchHint
        bottomClearance: tab.canAdd ? Theme.addButtonClearance : Theme.pageMargin
        emptyIcon: tab.emptyIcon
        emptyTitle: tab.emptyTitle
        emptySubtitle: tab.emptySubtitle
        emptyActionLabel: tab.canAdd ? tab.emptyActionLabel : ""
        emptyActionIcon: tab.emptyActionIcon
        onEmptyAction: tab.addRequested()
        onOpenRequested: (uuid) => tab.openRequested(uuid)
        onDeleteRequested: (uuid) => tab.deleteRequested(uuid)
    }

    FloatingAddButton {
        objectName: tab.namePrefix + "Add"
        visible: tab.canAdd && !tab.isEmpty
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: tab.addToolTip
        Accessible.name: tab.addToolTip
        icon.source: Theme.iconUrl(tab.addIcon)
        onClicked: tab.addRequested()
    }
}
