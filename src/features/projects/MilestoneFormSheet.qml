import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new milestone of the project (pending, at the end) or an edited one. Result: the saved uuid.
AppSheet {
    id: sheet
    objectName: "milestoneFormSheet"
    property string projectUuid
    property string milestoneUuid
    readonly property alias form: form

    title: form.isNew ? L10n.t("milestones.new") : L10n.t("milestones.edit")
    scrollable: true
    onOpened: if (form.isNew) nameField.forceActiveFocus()

    MilestoneForm {
        id: form
        projectUuid: sheet.projectUuid
        uuid: sheet.milestoneUuid
        onSaved: (uuid) => sheet.finish(uuid)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(nameField, L10n.t(error))
    }

    FieldLabel { width: parent.width; text: L10n.t("milestones.name") }
    TextField {
        id: nameField
        objectName: "milestoneNameField"
        width: parent.width
        text: form.title
        onTextEdited: form.title = text
        selectByMouse: true
    }
    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: Theme.spacing
        rowSpacing: 0
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("milestones.amount") + " (" + L10n.t("common.toman") + ")" }
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("milestones.due") }
        MoneyField {
            objectName: "milestoneAmountField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            amount: form.amount
            onTextChanged: form.amount = Fmt.moneyParse(text)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 0
            FieldBox {
                objectName: "milestoneDueField"
                Layout.fillWidth: true
                text: form.dueText.length > 0 ? form.dueText : L10n.t("common.select")
                onClicked: Sheets.pickDate(sheet, form.due, function(d) {
                    if (d !== undefined && d !== null && sheet) form.due = d
                })
            }
            ToolButton {
                objectName: "milestoneDueClear"
                visible: form.dueText.length > 0
                icon.source: Theme.iconUrl("clear")
                Accessible.name: L10n.t("common.clear")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("common.clear")
                onClicked: form.clearDue()
            }
        }
    }
    Item { width: parent.width; height: Theme.spacingS }
    FilledButton {
        objectName: "milestoneSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }
}
