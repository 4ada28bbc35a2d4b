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
    readonly property alias list: body.list

    InvoicesModel { id: invoices }
    InvoiceSheets { id: invoiceSheets }

    function open(uuid) { Nav.open(Route.InvoiceForm, { invoiceUuid: uuid }) }
    function remove(uuid) {
        Sheets.confirmDelete(tab, "", function(ok) {
            if (!ok || !tab) return
            if (!invoices.remove(uuid)) Sheets.showSnack(tab, L10n.t("common.error_failed"))
        })
    }

    RecordListView {
        id: body
        anchors.fill: parent
        namePrefix: "invoices"
        model: invoices
        listSpacing: Theme.spacingS
        // The search and filter stay over an empty tab: the filter may be what hides it all.
        searchWhenEmpty: true
        searchHint: L10n.t("finance.search_hint")
        searchText: FinanceFilter.query
        onSearched: (text) => FinanceFilter.setQuery(text)
        onFiltersCleared: FinanceFilter.clear()
        filters: [ FinanceFilterBar { Layout.fillWidth: true } ]
        above: [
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
        ]
        emptyIcon: "receipt_long"
        emptyTitle: L10n.t("finance.empty_invoices")
        emptySubtitle: L10n.t("finance.empty_invoices_sub")
        emptyActionLabel: L10n.t("finance.invoice_new")
        onEmptyAction: invoiceSheets.openInvoiceForm(tab, {}, null)
        onOpenRequested: (uuid) => tab.open(uuid)
        onDeleteRequested: (uuid) => tab.remove(uuid)

        delegate: InvoiceCard {
            id: card
            width: ListView.view.width
            onClicked: tab.open(card.uuid)
            onLongPressed: tab.remove(card.uuid)
        }
    }
}
