import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The list body of a screen or tab: the search field (bound to the model's searchText unless
// the owner binds `searchText` and hears `searched`), a row of filters, items above the list
// (totals), the list of the model's rows, and the empty and no-match states the model reports
// (`empty`: no record at all; `noMatch`: records that the search or filter hide).
//
// Layout: one column of `columnWidth`, centred in the view, holds all of it; the rows fill the
// column (a delegate takes `width: ListView.view.width`), and the scroll bar sits at the view's
// end edge, off the rows. Nothing uses a list's own side margins, which are not mirrored in a
// right-to-left window.
//
// Not a bound file: the list builds its header and footer outside this file's creation context,
// where a bound component cannot be made.
//
// Keys, while the list has the focus: Up/Down move the current row (Up above the first row goes
// to the search field, Down from the field comes back), Enter emits `openRequested(uuid)`,
// Delete emits `deleteRequested(uuid)` (the owner deletes with undo).
// objectNames: <namePrefix>Search, List, Empty, NoMatch, FocusRing.
FocusScope {
    id: view

    property string namePrefix: "screen"
    property var model: null
    property alias delegate: list.delegate
    readonly property alias list: list
    readonly property alias searchField: search
    property alias filters: filterRow.data
    // Items between the filters and the list, such as totals; they take the column's width.
    property alias above: aboveColumn.data
    // Buttons after the search field, on its row.
    property alias searchActions: searchActionRow.data
    property real listSpacing: Theme.spacingS + 2
    // Items that scroll with the rows, above and below them (a month's summary, a tab's second
    // list); they take the list's width. Items, not components: the list builds its header
    // in this file's context, where an owner's bound component cannot be made.
    property Item listHeader: null
    property Item listFooter: null
    property real bottomClearance: Theme.addButtonClearance

    property bool searchable: true
    // The search field and filters stay above the empty state (a home tab, where the search
    // shortcut must find its field even before the first record).
    property bool searchWhenEmpty: false
    property string searchHint: L10n.t("common.search")
    // What the field shows; by default the model's search text.
    property string searchText: model && model.searchText !== undefined ? model.searchText : ""
    // The field's debounced text. By default it goes to the model.
    signal searched(string text)
    onSearched: (text) => { if (view.model && view.model.searchText !== undefined) view.model.searchText = text }

    property string emptyIcon: "inbox"
    property string emptyTitle
    property string emptySubtitle
    property string emptyActionLabel
    property string emptyActionIcon: "add"

    // The column spans the view (a board of columns) instead of the reading width.
    property bool fullWidth: false
    readonly property real columnWidth: Math.max(0, fullWidth ? width - 2 * Theme.pageMargin
                                                              : Math.min(width - 2 * Theme.pageMargin, Theme.readingWidth))
    readonly property bool isEmpty: model !== null && model.empty === true
    // By default the model's; an owner whose model hides rows by more than the search (a
    // filter with a state of its own) binds the search's share here.
    property bool noMatch: model !== null && model.noMatch === true
    readonly property bool isNoMatch: noMatch
    // False: the list gives way to `replacement` (another view of the same records, or a
    // state of the owner's own).
    property bool listShown: true
    property alias replacement: replacementHolder.data
    // The current row's uuid, or "" when there is none.
    readonly property string currentUuid: currentRow && currentRow.uuid !== undefined ? String(currentRow.uuid) : ""
    // Untyped: the rows are the caller's delegates, each with its own `uuid`.
    readonly property var currentRow: list.currentItem

    signal openRequested(string uuid)
    signal deleteRequested(string uuid)
    signal emptyAction()
    // The no-match state's clear button: the search is cleared, the owner clears its filters.
    signal filtersCleared()

    function focusList() { list.forceActiveFocus() }
    function focusSearch() { search.input.forceActiveFocus() }

    ColumnLayout {
        id: column
        width: view.columnWidth
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.spacing

        RowLayout {
            objectName: view.namePrefix + "SearchRow"
            visible: view.searchable && (!view.isEmpty || view.searchWhenEmpty)
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXs
            spacing: Theme.spacingS
            SearchField {
                id: search
                objectName: view.namePrefix + "Search"
                Layout.fillWidth: true
                hint: view.searchHint
                initialText: view.searchText
                onSearch: (text) => view.searched(text)
                // Down from the search field goes to the rows.
                Keys.onDownPressed: list.forceActiveFocus()
            }
            Row {
                id: searchActionRow
                spacing: Theme.spacingXs
                visible: children.length > 0
            }
        }

        RowLayout {
            id: filterRow
            visible: children.length > 0 && (!view.isEmpty || view.searchWhenEmpty)
            Layout.fillWidth: true
            spacing: Theme.spacingS + 2
        }

        ColumnLayout {
            id: aboveColumn
            visible: children.length > 0 && !view.isEmpty
            Layout.fillWidth: true
            spacing: Theme.spacing
        }

        ListView {
            id: list
            objectName: view.namePrefix + "List"
            // Set by the keys, cleared when the list loses the focus: the ring shows only
            // while the keyboard moves through the rows.
            property bool keyboardMoved: false
            // Rows that came while the list was hidden leave it without a current row.
            onActiveFocusChanged: {
                if (!activeFocus) keyboardMoved = false
                else if (currentIndex < 0 && count > 0) currentIndex = 0
            }
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.listShown && !view.isNoMatch && !view.isEmpty
            clip: true
            spacing: view.listSpacing
            bottomMargin: view.bottomClearance
            model: view.model
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: scrollBar
            header: view.listHeader ? headerSlot : null
            footer: view.listFooter ? footerSlot : null
            // The slots reach this file's ids from inside their components: the list builds
            // them in this file's context, which qmllint cannot see without a bound component
            // (and a bound one refuses to be built by the list).
            // qmllint disable unqualified
            Component {
                id: headerSlot
                Item {
                    width: list.width
                    height: view.listHeader ? view.listHeader.implicitHeight + view.listSpacing : 0
                    data: view.listHeader ? [view.listHeader] : []
                    // The list keeps its offset when the header grows (its cards fill in after
                    // the first layout), which would hide the header's top: a list at the top
                    // stays there.
                    property real shownHeight: 0
                    onHeightChanged: {
                        const grew = height - shownHeight
                        shownHeight = height
                        if (grew > 0 && list.contentY - list.originY <= grew + 1)
                            Qt.callLater(list.positionViewAtBeginning)
                    }
                }
            }
            Component {
                id: footerSlot
                Item {
                    width: list.width
                    height: view.listFooter ? view.listFooter.implicitHeight + view.listSpacing : 0
                    data: view.listFooter ? [view.listFooter] : []
                    Binding {
                        when: view.listFooter !== null
                        target: view.listFooter
                        property: "y"
                        value: view.listSpacing
                    }
                }
            }
            // qmllint enable unqualified
            // The keyboard's focus ring. A plain item over the current row rather than the
            // list's highlight component, which the list would build outside this file's
            // creation context.
            Rectangle {
                objectName: view.namePrefix + "FocusRing"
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

            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                    list.keyboardMoved = true
                    if (event.key === Qt.Key_Up && list.currentIndex <= 0 && view.searchable) {
                        search.input.forceActiveFocus()
                        event.accepted = true
                    }
                    return  // otherwise the list moves the current row
                }
                if (view.currentUuid.length === 0) return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    list.keyboardMoved = true
                    view.openRequested(view.currentUuid)
                    event.accepted = true
                } else if (event.key === Qt.Key_Delete) {
                    list.keyboardMoved = true
                    view.deleteRequested(view.currentUuid)
                    event.accepted = true
                }
            }
        }

        Item {
            id: replacementHolder
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !view.listShown && !view.isNoMatch && !view.isEmpty
        }

        EmptyState {
            objectName: view.namePrefix + "Empty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.isEmpty
            icon: view.emptyIcon
            title: view.emptyTitle
            subtitle: view.emptySubtitle
            actionLabel: view.emptyActionLabel
            actionIcon: view.emptyActionIcon
            onAction: view.emptyAction()
        }

        EmptyState {
            objectName: view.namePrefix + "NoMatch"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.isNoMatch
            icon: "search"
            title: L10n.t("common.search_no_match")
            subtitle: L10n.t("common.search_no_match_sub")
            actionLabel: L10n.t("common.filter_clear")
            actionIcon: "clear"
            onAction: {
                search.clear()
                view.filtersCleared()
            }
        }
    }

    // At the view's end edge (mirrored with it), beside the rows rather than over them.
    ScrollBar {
        id: scrollBar
        objectName: view.namePrefix + "ScrollBar"
        orientation: Qt.Vertical
        anchors.right: parent.right
        y: column.y + list.y
        height: list.visible ? list.height : 0
    }
}
