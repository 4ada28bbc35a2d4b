pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The finance screen's invoices tab: the search field and the finance filter, the totals with
// the export, and the invoices the filter lets through, newest first. A tap opens the invoice,
// a long press deletes it with its payments' links (no undo).
Item {
    id: tab
    objectName: "invoicesTab"
    readonly property alias model: invoices
    readonly property alias list: list
    readonly property real side: Math.max(Theme.pageMargin, (width - Theme.readingWidth) / 2)

    InvoicesModel { id: invoices }
    InvoiceSheets { id: invoiceSheets }

    function open(uuid) { Nav.open(Route.InvoiceForm, { invoiceUuid: uuid }) }
    function remove(uuid) {
        Sheets.confirmDelete(tab, "", function(ok) {
            if (!ok || !tab) return
            if (!invoices.remove(uuid)) Sheets.showSnack(tab, L10n.t("common.error_failed"))
        })
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: tab.side
        anchors.rightMargin: tab.side
        spacing: Theme.spacing

        Item { Layout.preferredHeight: Theme.spacingXs }
        SearchField {
            objectName: "invoicesSearch"
            Layout.fillWidth: true
            hint: L10n.t("finance.search_hint")
            initialText: FinanceFilter.query
            onSearch: (text) => FinanceFilter.setQuery(text)
        }
        FinanceFilterBar { Layout.fillWidth: true }
        TotalsBar {
            objectName: "invoicesTotals"
            visible: invoices.recordCount > 0
            Layout.fillWidth: true
            entries: [
                { label: L10n.t("finance.total"), value: invoices.totalText, color: "" },
                { label: L10n.t("projects.received"), value: invoices.receivedText, color: Theme.success },
                { label: L10n.t("finance.remaining"), value: invoices.remainingText, color: Theme.amber }
            ]
            onExportRequested: (format) => invoices.exportAs(tab, format)
        }
        EmptyState {
            objectName: "invoicesEmpty"
            visible: invoices.recordCount === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "receipt_long"
            title: L10n.t("finance.empty_invoices")
            subtitle: L10n.t(invoices.filterActive ? "finance.filter_no_match" : "finance.empty_invoices_sub")
            actionLabel: L10n.t("finance.invoice_new")
            onAction: invoiceSheets.openInvoiceForm(tab, {}, null)
        }
        ListView {
            id: list
            objectName: "invoicesList"
            visible: invoices.recordCount > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            bottomMargin: Theme.addButtonClearance
            clip: true
            model: invoices
            spacing: Theme.spacingS
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: InvoiceCard {
                id: card
                width: list.width
                onClicked: tab.open(card.uuid)
                onLongPressed: tab.remove(card.uuid)
            }
        }
    }
}
