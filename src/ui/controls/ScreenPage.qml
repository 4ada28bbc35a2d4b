pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The page of a list screen, pushed on the root navigator (Nav.open): a header with the back
// button (shown above the first page), the title and the screen's `actions`; an optional search
// field bound to the model's searchText; the empty, no-match and list states the model reports;
// the floating add button. The screen gives the model (count, totalCount, empty, noMatch,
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
    property alias delegate: list.delegate
    readonly property alias list: list
    property alias actions: actionRow.data
    property alias filters: filterRow.data
    property real listSpacing: Theme.spacingS + 2

    property bool searchable: true
    // The search field and filters stay above the empty state (a home tab, where the search
    // shortcut must find its field even before the first record).
    property bool searchWhenEmpty: false
    property string searchHint: L10n.t("common.search")
    readonly property alias searchField: search

    // No record at all. Its action is the add action.
    property string emptyIcon: "inbox"
    property string emptyTitle
    property string emptySubtitle
    property string emptyActionLabel: addToolTip

    property bool canAdd: true
    property string addToolTip
    // The add button's icon (a file of assets/icons).
    property string addIcon: "add"

    readonly property bool wide: Theme.isWide(width)
    readonly property bool showsBack: StackView.index > 0
    readonly property bool isEmpty: model !== null && model.empty === true
    readonly property bool isNoMatch: model !== null && model.noMatch === true
    // The current row's uuid, or "" when there is none.
    readonly property string currentUuid: currentRow && currentRow.uuid !== undefined ? String(currentRow.uuid) : ""
    readonly property var currentRow: list.currentItem

    signal addRequested()
    signal openRequested(string uuid)
    signal deleteRequested(string uuid)
    signal filtersCleared()

    function back() {
        if (page.showsBack && page.StackView.view) page.StackView.view.pop()
    }

    // The list takes the keys once the page is on top, so Up/Down/Enter/Delete work at once,
    // and again whenever nothing holds them (a sheet or dialog of the page has closed).
    StackView.onActivated: list.forceActiveFocus()
    Connections {
        target: page.Window.window
        enabled: page.StackView.status === StackView.Active
        function onActiveFocusItemChanged() {
            const window = page.Window.window
            const focused = page.Window.activeFocusItem
            if (!focused || !focused.parent || focused === window.contentItem) list.forceActiveFocus()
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
                Layout.leftMargin: page.showsBack ? 0 : Theme.spacing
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

        EmptyState {
            objectName: page.namePrefix + "Empty"
            anchors.fill: parent
            visible: page.isEmpty && !page.searchWhenEmpty
            icon: page.emptyIcon
            title: page.emptyTitle
            subtitle: page.emptySubtitle
            actionLabel: page.canAdd ? page.emptyActionLabel : ""
            onAction: page.addRequested()
        }

        ColumnLayout {
            // Long lines read badly: the list keeps a reading width on wide windows.
            width: Math.min(parent.width, Theme.readingWidth)
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !page.isEmpty || page.searchWhenEmpty
            spacing: Theme.spacing

            SearchField {
                id: search
                objectName: page.namePrefix + "Search"
                visible: page.searchable
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingXs
                Layout.leftMargin: Theme.pageMargin
                Layout.rightMargin: Theme.pageMargin
                hint: page.searchHint
                initialText: page.model ? page.model.searchText : ""
                onSearch: (text) => { if (page.model) page.model.searchText = text }
                // Down from the search field goes to the rows.
                Keys.onDownPressed: list.forceActiveFocus()
            }

            RowLayout {
                id: filterRow
                visible: children.length > 0
                Layout.fillWidth: true
                Layout.leftMargin: Theme.pageMargin
                Layout.rightMargin: Theme.pageMargin
                spacing: Theme.spacingS + 2
            }

            ListView {
                id: list
                objectName: page.namePrefix + "List"
                // Set by the keys, cleared when the list loses the focus: the ring shows only
                // while the keyboard moves through the rows.
                property bool keyboardMoved: false
                onActiveFocusChanged: if (!activeFocus) keyboardMoved = false
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !page.isNoMatch && !page.isEmpty
                clip: true
                spacing: page.listSpacing
                leftMargin: Theme.pageMargin
                rightMargin: Theme.pageMargin
                bottomMargin: page.canAdd ? Theme.addButtonClearance : Theme.pageMargin
                model: page.model
                keyNavigationEnabled: true
                // The keyboard's focus ring. A plain item over the current row rather than the
                // list's highlight component, which the list would build outside this file's
                // creation context.
                Rectangle {
                    objectName: page.namePrefix + "FocusRing"
                    parent: list.contentItem
                    z: 2
                    visible: list.activeFocus && list.keyboardMoved && list.currentItem !== null
                    x: list.currentItem ? list.currentItem.x : 0
                    y: list.currentItem ? list.currentItem.y : 0
                    width: list.currentItem ? list.currentItem.width : 0
                    height: list.currentItem ? list.currentItem.height : 0
                    radius: Theme.radiusCard
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.primary
                }
                ScrollBar.vertical: ScrollBar {}

                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                        list.keyboardMoved = true
                        if (event.key === Qt.Key_Up && list.currentIndex <= 0 && page.searchable) {
                            search.input.forceActiveFocus()
                            event.accepted = true
                        }
                        return  // otherwise the list moves the current row
                    }
                    if (page.currentUuid.length === 0) return
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        list.keyboardMoved = true
                        page.openRequested(page.currentUuid)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Delete) {
                        list.keyboardMoved = true
                        page.deleteRequested(page.currentUuid)
                        event.accepted = true
                    }
                }
            }

            EmptyState {
                objectName: page.namePrefix + "Empty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.isEmpty && page.searchWhenEmpty
                icon: page.emptyIcon
                title: page.emptyTitle
                subtitle: page.emptySubtitle
                actionLabel: page.canAdd ? page.emptyActionLabel : ""
                onAction: page.addRequested()
            }

            EmptyState {
                objectName: page.namePrefix + "NoMatch"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.isNoMatch
                icon: "search"
                title: L10n.t("common.search_no_match")
                subtitle: L10n.t("common.search_no_match_sub")
                actionLabel: L10n.t("common.filter_clear")
                actionIcon: "clear"
                onAction: {
                    search.clear()
                    page.filtersCleared()
                }
            }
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
