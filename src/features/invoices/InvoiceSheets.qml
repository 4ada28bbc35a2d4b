import QtQuick
import Zelvant

// Opening the invoice form. The body stands in until the invoices land.
QtObject {
    // Pushes the form for a new invoice; options: { presetProjectUuid }. onResult runs when the
    // page has closed.
    function openInvoiceForm(context, options, onResult) { return null }
}
