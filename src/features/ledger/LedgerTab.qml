pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The personal ledger, one Jalali month at a time: the finance screen's fifth tab. The month
// bar stays on top; the summary, the break-even card, the rules and export buttons and the
// month's groups scroll beneath it. Starts at the current month and runs the scheduler once.
Item {
    id: tab
    objectName: "ledgerTab"
    readonly property alias month: month
    readonly property alias sheets: sheets
    readonly property real contentWidth: Math.min(width - 2 * Theme.pageMargin, Theme.readingWidth)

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
    function removeEntry(uuid) {
        return Sheets.deleteWithUndo(tab, "", false, () => Records.remove("ledger_entries", uuid), null)
    }

    // The month bar: previous, the month, next, and the way back to this month.
    RowLayout {
        id: monthBar
        objectName: "ledgerMonthBar"
        width: tab.contentWidth
        x: (tab.width - width) / 2
        y: Theme.spacingXs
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

    Flickable {
        id: flick
        objectName: "ledgerContent"
        anchors.fill: parent
        anchors.topMargin: monthBar.y + monthBar.height + Theme.spacingXs
        contentHeight: body.implicitHeight + Theme.addButtonClearance
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            width: tab.contentWidth
            x: (flick.width - width) / 2
            spacing: Theme.spacing

            // Income, expense and balance; the open expenses below them.
            Card {
                objectName: "ledgerSummary"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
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
                    width: parent.width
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
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Repeater {
                    objectName: "ledgerRows"
                    model: month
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
                        Layout.fillWidth: true
                        implicitHeight: header ? groupHeader.implicitHeight : entryRow.implicitHeight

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
            }

            EmptyState {
                objectName: "ledgerEmpty"
                visible: month.empty
                Layout.fillWidth: true
                icon: "wallet"
                title: L10n.t("ledger.empty_title")
                subtitle: L10n.t("ledger.empty_sub")
                actionLabel: L10n.t("ledger.new_entry")
                onAction: tab.showEntryForm("", month.monthAnchor)
            }
        }
    }

    component Card: Rectangle {
        default property alias content: inner.data
        implicitHeight: inner.childrenRect.height + 2 * Theme.spacingM
        radius: Theme.radiusCard
        color: Theme.surface
        border.width: 1
        border.color: Theme.outline
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: Theme.spacingM
        }
    }

    component Caption: Label {
        color: Theme.muted
        font.pixelSize: Theme.fontCaption
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }
}
