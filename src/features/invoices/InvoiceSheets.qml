pragma ComponentBehavior: Bound
import QtQuick
import Zelvant

// Opening the invoice form, its add-item sheet and the surplus transfer sheet. Each function
// takes the calling view first and hands its result to the optional last argument.
QtObject {
    id: invoiceSheets

    // Pushes the form for a new invoice; options: { presetProjectUuid }. onResult runs when the
    // page has closed, with the saved invoice's uuid ("" when left without saving).
    function openInvoiceForm(context, options, onResult) {
        const o = options || {}
        return Nav.open(Route.InvoiceForm, { invoiceUuid: "", presetProjectUuid: o.presetProjectUuid || "",
                                             closedCallback: onResult || null })
    }

    // The add-item sheet over an invoice form: appends the line to the form. Result: true once added.
    function showAddItem(context, form, onResult) {
        return Sheets.showAppSheet(context, invoiceSheets.addItemSheet, { form: form }, onResult)
    }

    // Moving the stored invoice's surplus onto another open invoice; the amount is read in C++.
    // Nothing when there is no surplus. On a pick the sheet closes, the transfer runs and its
    // outcome is a toast; result: true when moved.
    function showSurplusTransferSheet(context, sourceUuid, onResult) {
        if (!(invoiceSheets.actions.surplusOf(sourceUuid) > 0)) return null
        const host = SnackHost.capture(context)
        return Sheets.showAppSheet(context, invoiceSheets.transferSheet, { sourceUuid: sourceUuid },
                                   function(targetUuid) {
            if (!targetUuid) { if (onResult) onResult(false); return }
            const done = invoiceSheets.actions.transfer(sourceUuid, targetUuid)
            if (host && context) host.show(L10n.t(done ? "finance.transfer_done" : "finance.transfer_failed"))
            if (onResult) onResult(done)
        })
    }

    property InvoiceActions actions: InvoiceActions {}
    property Component addItemSheet: Component { InvoiceItemSheet {} }
    property Component transferSheet: Component { SurplusTransferSheet { actions: invoiceSheets.actions } }
}
