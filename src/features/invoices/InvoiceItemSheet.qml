import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One new line of an invoice: title, quantity and unit price. The form checks and appends it.
AppSheet {
    id: sheet
    objectName: "invoiceItemSheet"
    required property InvoiceForm form

    title: L10n.t("finance.add_item")
    scrollable: true
    onOpened: titleField.forceActiveFocus()

    function add() {
        const error = sheet.form.addItem(titleField.text, qtyField.text, priceField.text)
        if (error.length > 0) Sheets.showSnack(titleField, L10n.t(error))
        else sheet.finish(true)
    }

    FieldLabel { width: parent.width; text: L10n.t("finance.item_title") }
    TextField {
        id: titleField
        objectName: "invoiceItemTitle"
        width: parent.width
        selectByMouse: true
        onAccepted: sheet.add()
    }
    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: Theme.spacing
        rowSpacing: 0
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("finance.item_qty") }
        FieldLabel {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            topPadding: Theme.spacingS
            text: L10n.t("finance.item_price") + " (" + L10n.t("common.toman") + ")"
        }
        IntField {
            id: qtyField
            objectName: "invoiceItemQty"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            maxDigits: 6
            text: Fmt.faDigitsIfFa("1")
            Component.onCompleted: previous = text
        }
        MoneyField {
            id: priceField
            objectName: "invoiceItemPrice"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            onAccepted: sheet.add()
        }
    }
    Item { width: parent.width; height: Theme.spacingS }
    FilledButton {
        objectName: "invoiceItemAdd"
        width: parent.width
        text: L10n.t("common.add")
        onClicked: sheet.add()
    }
}
