pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The page of a list screen, pushed on the root navigator (Nav.open) or a home tab: a header
// with the back button (shown above the first page), the title and the screen's `actions`; the
// body, a RecordListView (search field bound to the model's searchText, filters, the empty,
// no-match and list states the model reports, the keys); the floating add button. The screen
// gives the model (count, totalCount, empty, noMatch,
// searchText; every row a uuid role) and the row `delegate` (which declares `uuid`).
//
// Keys: Up/Down move the current row, Enter asks to open it (`openRequested(uuid)`), Delete
// asks to delete it (`deleteRequested(uuid)`); Esc, Alt+Left and the mouse's back button go back.
// objectNames for tests: <namePrefix>Title, Back, Search, List, Empty, NoMatch, Add.
// A screen with filters beside its search puts their controls in `filters` (a row under the
// search field) and hears the no-match state's clear button through `filtersCleared()`.
Page {
    id: page

    property string namePrefix: "screen"
    // The route that opened the page (Nav sets it).
    property int route: -1
    property var model: null
    property alias delegate: body.delegate
    readonly property alias list: body.list
    property alias actions: actionRow.data
    property alias filters: body.filters
    property real listSpacing: Theme.spacingS + 2

    property bool searchable: true
    // The search field and filters stay above the empty state (a home tab, where the search
    // shortcut must find its field even before the first record).
    property bool searchWhenEmpty: false
    property string searchHint: L10n.t("common.search")
    readonly property alias searchField: body.searchField

    // No record at all. Its action is the add action.
    property string emptyIcon: "inbox"
    property string emptyTitle
    property string emptySubtitle
    property string emptyActionLabel: addToolTip

    property bool canAdd: true
    // The start of a page's own centred column, from the page's start edge: the title starts
    // there too (0: at the page's margin).
    property real titleInset: 0
    property string addToolTip
    // The add button's icon (a file of assets/icons).
    property string addIcon: "add"

    readonly property bool wide: Theme.isWide(width)
    readonly property bool showsBack: StackView.index > 0
    readonly property bool isEmpty: body.isEmpty
    readonly property bool isNoMatch: body.isNoMatch
    // The current row's uuid, or "" when there is none.
    readonly property string currentUuid: body.currentUuid
    readonly property var currentRow: body.list.currentItem

    signal addRequested()
    signal openRequested(string uuid)
    signal deleteRequested(string uuid)
    signal filtersCleared()

    function back() {
        if (page.showsBack && page.StackView.view) page.StackView.view.pop()
    }

    // The list takes the keys once the page is on top, so Up/Down/Enter/Delete work at once,
    // and again whenever nothing holds them (a sheet or dialog of the page has closed).
    StackView.onActivated: body.focusList()
    Connections {
        target: page.Window.window
        enabled: page.StackView.status === StackView.Active
        function onActiveFocusItemChanged() {
            const window = page.Window.window
            const focused = page.Window.activeFocusItem
            if (!focused || !focused.parent || focused === window.contentItem) body.focusList()
        }
    }
    Keys.onEscapePressed: page.back()

    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: page.showsBack && page.StackView.status === StackView.Active
        onActivated: page.back()
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        enabled: page.showsBack
        onClicked: page.back()
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        implicitHeight: Theme.toolBarHeight
        RowLayout {
            id: headerRow
            anchors.fill: parent
            anchors.leftMargin: page.wide ? Theme.spacing : Theme.spacingXs
            anchors.rightMargin: Theme.spacing
            spacing: Theme.spacingXs
            ToolButton {
                objectName: page.namePrefix + "Back"
                visible: page.showsBack
                focusPolicy: Qt.TabFocus
                Accessible.name: L10n.t("common.back")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("common.back")
                onClicked: page.back()
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: "chevron_left"
                        directional: true
                    }
                }
            }
            Label {
                objectName: page.namePrefix + "Title"
                Layout.fillWidth: true
                // A layout margin, so it is mirrored with the row in right-to-left text.
                Layout.leftMargin: page.showsBack ? 0 : Math.max(Theme.spacing, page.titleInset - headerRow.anchors.leftMargin)
                text: page.title
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                id: actionRow
                spacing: Theme.spacingXs
            }
        }
    }

    PageFrame {
        anchors.fill: parent
        RecordListView {
            id: body
            anchors.fill: parent
            namePrefix: page.namePrefix
            model: page.model
            listSpacing: page.listSpacing
            bottomClearance: page.canAdd ? Theme.addButtonClearance : Theme.pageMargin
            searchable: page.searchable
            searchWhenEmpty: page.searchWhenEmpty
            searchHint: page.searchHint
            emptyIcon: page.emptyIcon
            emptyTitle: page.emptyTitle
            emptySubtitle: page.emptySubtitle
            emptyActionLabel: page.canAdd ? page.emptyActionLabel : ""
            onEmptyAction: page.addRequested()
            onOpenRequested: (uuid) => page.openRequested(uuid)
            onDeleteRequested: (uuid) => page.deleteRequested(uuid)
            onFiltersCleared: page.filtersCleared()
        }
    }

    FloatingAddButton {
        objectName: page.namePrefix + "Add"
        visible: page.canAdd
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: page.addToolTip
        icon.source: Theme.iconUrl(page.addIcon)
        onClicked: page.addRequested()
    }
}
