pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new income or an edited one, optionally against a project and an invoice chosen before.
// Result: the saved income's uuid.
AppSheet {
    id: sheet
    objectName: "incomeFormSheet"
    property string existing
    property string presetInvoiceUuid
    property string presetProjectUuid
    readonly property alias form: form

    title: form.isNew ? L10n.t("finance.income_new") : L10n.t("finance.income_edit")
    scrollable: true
    onOpened: if (form.isNew) amountField.forceActiveFocus()

    IncomeForm {
        id: form
        presetInvoiceUuid: sheet.presetInvoiceUuid
        presetProjectUuid: sheet.presetProjectUuid
        uuid: sheet.existing
        onSaved: (uuid) => sheet.finish(uuid)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(amountField, L10n.t(error))
    }

    FieldLabel { width: parent.width; text: L10n.t("finance.amount") + " (" + L10n.t("common.toman") + ")" }
    MoneyField {
        id: amountField
        objectName: "incomeAmount"
        width: parent.width
        amount: form.amount
        onTextChanged: form.amount = Fmt.moneyParse(text)
    }
    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: Theme.spacing
        rowSpacing: 0
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("finance.date") }
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("finance.method") }
        DateField {
            objectName: "incomeDate"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            context: sheet
            date: form.date
            text: form.dateText
            onPicked: (day) => form.date = day
        }
        OptionPicker {
            objectName: "incomeMethod"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: L10n.t("finance.method")
            value: form.method
            options: form.methods
            label: function(m) { return form.methodLabel(m) }
            onPicked: (value) => form.method = value
        }
    }
    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("tasks.project") }
    SearchablePicker {
        objectName: "incomeProject"
        width: parent.width
        title: L10n.t("tasks.project")
        options: form.projectOptions
        selected: form.projectUuid
        onPicked: (value) => form.projectUuid = value
    }
    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("finance.for_invoice") }
    SearchablePicker {
        objectName: "incomeInvoice"
        width: parent.width
        title: L10n.t("finance.for_invoice")
        options: form.invoiceOptions
        selected: form.invoiceUuid
        onPicked: (value) => form.invoiceUuid = value
    }
    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("timer.note") }
    TextArea {
        objectName: "incomeNote"
        width: parent.width
        text: form.note
        onTextChanged: form.note = text
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        // Two lines high.
        implicitHeight: Math.max(contentHeight, 2 * font.pixelSize * 1.5) + topPadding + bottomPadding
        horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
    }
    Item { width: parent.width; height: Theme.spacingS }
    FilledButton {
        objectName: "incomeSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }
}
