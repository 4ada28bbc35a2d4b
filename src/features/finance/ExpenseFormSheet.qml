pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new expense or an edited one. Result: the saved expense's uuid.
AppSheet {
    id: sheet
    objectName: "expenseFormSheet"
    property string existing
    readonly property alias form: form

    title: form.isNew ? L10n.t("finance.expense_new") : L10n.t("finance.expense_edit")
    scrollable: true
    onOpened: if (form.isNew) amountField.forceActiveFocus()

    ExpenseForm {
        id: form
        uuid: sheet.existing
        onSaved: (uuid) => sheet.finish(uuid)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(amountField, L10n.t(error))
    }

    FieldLabel { width: parent.width; text: L10n.t("finance.amount") + " (" + L10n.t("common.toman") + ")" }
    MoneyField {
        id: amountField
        objectName: "expenseAmount"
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
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("finance.category") }
        DateField {
            objectName: "expenseDate"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            context: sheet
            date: form.date
            text: form.dateText
            onPicked: (day) => form.date = day
        }
        OptionPicker {
            objectName: "expenseCategory"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: L10n.t("finance.category")
            value: form.category
            options: form.categories
            label: function(c) { return form.categoryLabel(c) }
            onPicked: (value) => form.category = value
        }
    }
    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("tasks.project") }
    SearchablePicker {
        objectName: "expenseProject"
        width: parent.width
        title: L10n.t("tasks.project")
        options: form.projectOptions
        selected: form.projectUuid
        onPicked: (value) => form.projectUuid = value
    }
    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("timer.note") }
    TextArea {
        objectName: "expenseNote"
        width: parent.width
        text: form.note
        onTextChanged: form.note = text
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        implicitHeight: Math.max(contentHeight, 2 * font.pixelSize * 1.5) + topPadding + bottomPadding
        horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
    }
    Item { width: parent.width; height: Theme.spacingS }
    FilledButton {
        objectName: "expenseSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }
}
