pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The search searchPopup over the whole window: one field, the best records of each kind grouped
// under their headings; Up/Down move, Enter or a click opens the record's screen, Escape closes.
Popup {
    id: searchPopup
    objectName: "globalSearch"

    // Opens the record once the searchPopup has closed (a sheet is not opened under a closing popup).
    property var pending: null
    readonly property alias model: hits
    readonly property alias input: field
    readonly property alias list: list

    function openWith(text) {
        hits.prepare()
        field.text = text || ""
        hits.searchText = field.text
        list.currentIndex = hits.count > 0 ? 0 : -1
        open()
    }

    function activate(row) {
        if (row < 0 || row >= hits.count) return
        pending = { kind: hits.kindAt(row), uuid: hits.uuidAt(row) }
        close()
    }

    function openRecord(kind, uuid) {
        // The window's overlay: shown whatever page is on top.
        const context = searchPopup.parent
        switch (kind) {
        case GlobalSearchModel.Client: Nav.open(Route.Clients, { openClientUuid: uuid }); break
        case GlobalSearchModel.Project: Nav.open(Route.ProjectDetail, { projectUuid: uuid }); break
        case GlobalSearchModel.Task: taskSheets.showTaskForm(context, { existing: uuid }, null); break
        case GlobalSearchModel.Invoice: Nav.open(Route.InvoiceForm, { invoiceUuid: uuid }); break
        case GlobalSearchModel.Payment: financeSheets.showIncomeForm(context, { existing: uuid }, null); break
        case GlobalSearchModel.Expense: financeSheets.showExpenseForm(context, { existing: uuid }, null); break
        case GlobalSearchModel.Note: Nav.open(Route.Notes, { openNoteUuid: uuid }); break
        case GlobalSearchModel.Ledger: ledgerSheets.showLedgerEntryForm(context, { existing: uuid }, null); break
        }
    }

    function move(step) {
        if (hits.count === 0) return
        list.currentIndex = Math.max(0, Math.min(hits.count - 1, list.currentIndex + step))
        list.positionViewAtIndex(list.currentIndex, ListView.Contain)
    }

    TaskSheets { id: taskSheets }
    FinanceSheets { id: financeSheets }
    LedgerSheets { id: ledgerSheets }

    GlobalSearchModel {
        id: hits
        // A change under the searchPopup keeps the row the user has reached where it can.
        onContentChanged: if (list.currentIndex >= count || list.currentIndex < 0) list.currentIndex = count > 0 ? 0 : -1
    }

    Connections {
        target: SessionBoundary
        function onCrossed() { searchPopup.pending = null; searchPopup.close() }
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    readonly property real windowWidth: parent ? parent.width : 640
    readonly property real windowHeight: parent ? parent.height : 480
    width: Math.min(640, windowWidth - 2 * Theme.spacingM)
    x: Math.round((windowWidth - width) / 2)
    y: Math.round(Math.min(96, windowHeight * 0.08))
    height: Math.min(implicitHeight, windowHeight - y - Theme.spacingM)
    implicitHeight: column.implicitHeight

    onOpened: field.forceActiveFocus()
    onClosed: {
        const next = pending
        pending = null
        field.text = ""
        hits.searchText = ""
        if (next) openRecord(next.kind, next.uuid)
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.durationQuick }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: Theme.durationQuick }
    }
    Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        radius: Theme.radiusCard
        color: Theme.sheet
        border.width: 1
        border.color: Theme.outline
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.margins: Theme.spacingS
            implicitHeight: 48
            radius: Theme.radiusMedium
            color: Theme.field
            border.width: field.activeFocus ? 2 : 0
            border.color: Theme.primary

            AppIcon {
                id: glass
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacing
                anchors.verticalCenter: parent.verticalCenter
                glyph: "search"
                size: 19
                color: Theme.muted
            }
            TextField {
                id: field
                objectName: "globalSearchInput"
                anchors.left: glass.right
                anchors.right: parent.right
                anchors.leftMargin: Theme.spacingXs
                anchors.rightMargin: Theme.spacing
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: L10n.t("search.hint")
                horizontalAlignment: length === 0 || !LayoutMirroring.enabled ? TextInput.AlignLeft : TextInput.AlignRight
                background: null
                selectByMouse: true
                inputMethodHints: Qt.ImhNoPredictiveText
                // Every keystroke searches: the index answers within a frame.
                onTextEdited: {
                    hits.searchText = text
                    list.currentIndex = hits.count > 0 ? 0 : -1
                    list.positionViewAtBeginning()
                }
                Keys.onUpPressed: searchPopup.move(-1)
                Keys.onDownPressed: searchPopup.move(1)
                Keys.onReturnPressed: searchPopup.activate(list.currentIndex)
                Keys.onEnterPressed: searchPopup.activate(list.currentIndex)
                Keys.onEscapePressed: searchPopup.close()
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outline; visible: hits.count > 0 }

        ListView {
            id: list
            objectName: "globalSearchList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, searchPopup.windowHeight * 0.6)
            visible: hits.count > 0
            clip: true
            model: hits
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            highlightMoveDuration: 0

            delegate: Column {
                id: row
                required property int index
                required property string uuid
                required property int kind
                required property string title
                required property string detail
                required property string group
                required property string groupTotal
                required property bool first
                width: ListView.view.width

                // The group's heading, above its first row, with how many records of the kind match.
                RowLayout {
                    visible: row.first
                    width: parent.width
                    Label {
                        objectName: "searchGroup-" + row.kind
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spacingM
                        Layout.topMargin: Theme.spacingS
                        text: row.group
                        color: Theme.muted
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.rightMargin: Theme.spacingM
                        Layout.topMargin: Theme.spacingS
                        text: row.groupTotal
                        color: Theme.muted
                        font.pixelSize: Theme.fontCaption
                    }
                }

                ItemDelegate {
                    objectName: "searchHit-" + row.uuid
                    width: parent.width
                    highlighted: row.ListView.isCurrentItem
                    leftPadding: Theme.spacingM
                    rightPadding: Theme.spacingM
                    topPadding: Theme.spacingS
                    bottomPadding: Theme.spacingS
                    focusPolicy: Qt.NoFocus
                    onClicked: searchPopup.activate(row.index)
                    contentItem: RowLayout {
                        spacing: Theme.spacing
                        AppIcon {
                            glyph: ["people", "folder", "check_circle", "receipt_long", "payments", "wallet", "note", "account_balance"][row.kind] || "search"
                            size: Theme.iconM
                            color: row.ListView.isCurrentItem ? Theme.primary : Theme.muted
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: row.title
                                font.bold: true
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: row.detail
                                color: Theme.muted
                                font.pixelSize: Theme.fontSmall
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }
                }
            }
        }

        Label {
            objectName: "globalSearchEmpty"
            Layout.fillWidth: true
            Layout.margins: Theme.spacingM
            visible: hits.count === 0
            text: field.text.trim().length === 0 ? L10n.t("search.hint_empty") : L10n.t("common.search_no_match")
            color: Theme.muted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingM
            Layout.rightMargin: Theme.spacingM
            Layout.bottomMargin: Theme.spacingS
            objectName: "globalSearchKeys"
            text: L10n.t("search.keys_hint")
            color: Theme.muted
            font.pixelSize: Theme.fontCaption
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
    }
}
