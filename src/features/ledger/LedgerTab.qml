pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The personal ledger, one Jalali month at a time: the finance screen's fifth tab. The month
// bar and the rules and export buttons stay on top; the summary, the break-even card and the
// month's groups scroll beneath them. Enter opens the current entry, Delete removes it with
// undo. Starts at the current month and runs the scheduler once.
FocusScope {
    id: tab
    objectName: "ledgerTab"
    readonly property alias month: month
    readonly property alias sheets: sheets
    readonly property alias list: body.list

    LedgerMonthModel { id: month }
    LedgerSheets { id: sheets }

    // After the first frame, so the tab shows before the scheduler writes.
    Component.onCompleted: materialise.start()
    Timer { id: materialise; interval: 0; onTriggered: month.materialiseOnce() }

    function showEntryForm(uuid, presetDate) {
        const options = {}
        if (uuid) options.existing = uuid
        if (presetDate) options.presetDate = presetDate
        return sheets.showLedgerEntryForm(tab, options, null)
    }
    function showRules() {
        return sheets.showLedgerRulesSheet(tab, null)
    }
    function exportMonth() {
        if (month.empty) return null
        return Sheets.pickExportFormat(tab, L10n.t("ledger.export_hint"), function(format) {
            if (format !== undefined && tab) month.exportAs(tab, format)
        })
    }
    function focusList() { body.focusList() }
    function removeEntry(uuid) {
        return Sheets.deleteWithUndo(tab, "", false, () => Records.remove("ledger_entries", uuid), null)
    }

    RecordListView {
        id: body
        anchors.fill: parent
        focus: true
        namePrefix: "ledger"
        model: month
        searchable: false
        // The month bar leads out of an empty month.
        searchWhenEmpty: true
        listSpacing: Theme.spacingS
        emptyIcon: "wallet"
        emptyTitle: L10n.t("ledger.empty_title")
        emptySubtitle: L10n.t("ledger.empty_sub")
        emptyActionLabel: L10n.t("ledger.new_entry")
        onEmptyAction: tab.showEntryForm("", month.monthAnchor)
        // A group header is a row too: only an entry opens or goes.
        onOpenRequested: (uuid) => { if (!body.currentRow.header) tab.showEntryForm(uuid) }
        onDeleteRequested: (uuid) => { if (!body.currentRow.header) tab.removeEntry(uuid) }

        filters: ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs
            RowLayout {
                id: monthBar
                objectName: "ledgerMonthBar"
                Layout.fillWidth: true
                spacing: Theme.spacingXs
                ToolButton {
                    objectName: "ledgerPrevious"
                    Accessible.name: L10n.t("ledger.previous_month")
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: L10n.t("ledger.previous_month")
                    onClicked: month.previousMonth()
                    contentItem: Item {
                        implicitWidth: Theme.icon
                        implicitHeight: Theme.icon
                        AppIcon { anchors.centerIn: parent; glyph: "chevron_left"; directional: true; size: Theme.icon }
                    }
                }
                Label {
                    objectName: "ledgerMonthLabel"
                    Layout.fillWidth: true
                    text: month.monthLabel
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "ledgerThisMonth"
                    visible: !month.isCurrentMonth
                    flat: true
                    text: L10n.t("ledger.this_month")
                    font.capitalization: Font.MixedCase
                    topInset: 0
                    bottomInset: 0
                    onClicked: month.thisMonth()
                }
                ToolButton {
                    objectName: "ledgerNext"
                    Accessible.name: L10n.t("ledger.next_month")
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: L10n.t("ledger.next_month")
                    onClicked: month.nextMonth()
                    contentItem: Item {
                        implicitWidth: Theme.icon
                        implicitHeight: Theme.icon
                        AppIcon { anchors.centerIn: parent; glyph: "chevron_right"; directional: true; size: Theme.icon }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Button {
                    objectName: "ledgerRules"
                    Layout.fillWidth: true
                    flat: true
                    text: month.rulesActionText
                    font.capitalization: Font.MixedCase
                    onClicked: tab.showRules()
                    contentItem: RowLayout {
                        spacing: Theme.spacingS
                        AppIcon { glyph: "autorenew"; size: Theme.iconS; color: Theme.primary }
                        Label {
                            Layout.fillWidth: true
                            text: month.rulesActionText
                            color: Theme.primary
                            font.bold: true
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                    }
                    background: Rectangle {
                        radius: Theme.radius
                        color: Theme.primaryTint
                    }
                }
                PdfExportButton {
                    objectName: "ledgerExport"
                    opacity: month.empty ? 0.4 : 1
                    action: month.empty ? null : function() { tab.exportMonth() }
                }
            }
        }

        listHeader: ColumnLayout {
            width: parent ? parent.width : 0
            spacing: Theme.spacing
            // Income, expense and balance; the open expenses below them.
            Card {
                objectName: "ledgerSummary"
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: Theme.spacingS
                    Caption { text: L10n.t("common.amounts_in", { unit: L10n.t("common.toman") }) }
                    FigureRow {
                        objectName: "ledgerFigures"
                        Layout.fillWidth: true
                        figures: [
                            { label: L10n.t("ledger.income"), value: month.incomeText, color: Theme.success },
                            { label: L10n.t("ledger.expense"), value: month.expenseText, color: Theme.foreground },
                            { label: L10n.t("ledger.balance"), value: month.balanceText,
                              color: month.balanceNegative ? Theme.warning : Theme.success }
                        ]
                    }
                    RowLayout {
                        objectName: "ledgerUnpaid"
                        visible: month.hasUnpaid
                        Layout.fillWidth: true
                        spacing: Theme.spacingXs
                        AppIcon { glyph: "clock"; size: Theme.iconXs; color: Theme.caution }
                        Label {
                            Layout.fillWidth: true
                            text: month.unpaidText
                            color: Theme.caution
                            font.pixelSize: Theme.fontSmall
                            font.bold: true
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            // The month's recurring commitments against the business income received in it.
            Card {
                objectName: "ledgerBreakEven"
                visible: month.showBreakEven
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: Theme.spacingS
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingS
                        Label {
                            text: L10n.t("ledger.breakeven_title")
                            font.bold: true
                            horizontalAlignment: Text.AlignLeft
                        }
                        Caption {
                            Layout.fillWidth: true
                            text: L10n.t("common.amounts_in", { unit: L10n.t("common.toman") })
                        }
                    }
                    FigureRow {
                        objectName: "ledgerBreakEvenFigures"
                        Layout.fillWidth: true
                        figures: [
                            { label: L10n.t("ledger.committed"), value: month.committedText, color: Theme.foreground },
                            { label: L10n.t("ledger.earned"), value: month.earnedText, color: Theme.foreground },
                            { label: month.breakEvenLabel, value: month.breakEvenText,
                              color: month.covered ? Theme.success : Theme.warning }
                        ]
                    }
                }
            }
        }

        delegate: Item {
            id: cell
            required property string uuid
            required property bool header
            required property bool first
            required property string icon
            required property string label
            required property string subtitle
            required property string count
            required property string amount
            required property string change
            required property bool income
            required property bool paid
            required property string openState
            required property string instalment
            width: ListView.view.width
            height: header ? groupHeader.implicitHeight : entryRow.implicitHeight

            LedgerGroupHeader {
                id: groupHeader
                objectName: "ledger-" + cell.uuid
                visible: cell.header
                width: parent.width
                icon: cell.icon
                label: cell.label
                count: cell.count
                total: cell.amount
                income: cell.income
                change: cell.change
                first: cell.first
            }
            LedgerEntryRow {
                id: entryRow
                objectName: "ledgerEntry-" + cell.uuid
                visible: !cell.header
                width: parent.width
                uuid: cell.uuid
                glyph: cell.icon
                title: cell.label
                subtitle: cell.subtitle
                amount: cell.amount
                income: cell.income
                paid: cell.paid
                openState: cell.openState
                instalment: cell.instalment
                onOpen: (uuid) => tab.showEntryForm(uuid)
                onTogglePaid: (uuid) => month.togglePaid(uuid)
                onRemove: (uuid) => tab.removeEntry(uuid)
            }
        }
    }

    component Caption: Label {
        color: Theme.muted
        font.pixelSize: Theme.fontCaption
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }
}
