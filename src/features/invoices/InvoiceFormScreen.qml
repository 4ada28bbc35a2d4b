import QtQuick
import Zelvant

// The full-page invoice form; stands in until the invoices land. Properties: invoiceUuid (empty for
// a new invoice) and presetProjectUuid.
ScreenPage {
    id: page
    objectName: "invoiceFormScreen"
    namePrefix: "invoiceForm"
    property string invoiceUuid
    property string presetProjectUuid
    title: L10n.t(Route.titleKey(page.route))
    searchable: false
    canAdd: false
}
