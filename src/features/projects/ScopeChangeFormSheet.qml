import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new scope change of the project (proposed) or an edited one. Result: the saved uuid.
AppSheet {
    id: sheet
    objectName: "scopeChangeFormSheet"
    property string projectUuid
    property string changeUuid
    readonly property alias form: form

    title: form.isNew ? L10n.t("scope.new") : L10n.t("scope.edit")
    scrollable: true
    onOpened: if (form.isNew) nameField.forceActiveFocus()

    ScopeChangeForm {
        id: form
        projectUuid: sheet.projectUuid
        uuid: sheet.changeUuid
        onSaved: (uuid) => sheet.finish(uuid)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(nameField, L10n.t(error))
    }

    FieldLabel { width: parent.width; text: L10n.t("scope.name") }
    TextField {
        id: nameField
        objectName: "scopeNameField"
        width: parent.width
        text: form.title
        onTextEdited: form.title = text
        selectByMouse: true
    }
    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("scope.description") }
    TextArea {
        objectName: "scopeDescriptionField"
        width: parent.width
        text: form.description
        onTextChanged: form.description = text
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        implicitHeight: Math.max(contentHeight, 3 * font.pixelSize * 1.5) + topPadding + bottomPadding
        horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
    }
    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: Theme.spacing
        rowSpacing: 0
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 2; topPadding: Theme.spacingS; text: L10n.t("scope.extra_cost") + " (" + L10n.t("common.toman") + ")" }
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("scope.extra_days") }
        MoneyField {
            objectName: "scopeCostField"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            amount: form.extraCost
            onTextChanged: form.extraCost = Fmt.moneyParse(text)
        }
        IntField {
            objectName: "scopeDaysField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            maxDigits: 4
            text: form.extraDays
            onTextChanged: form.extraDays = text
        }
    }
    Item { width: parent.width; height: Theme.spacingS }
    FilledButton {
        objectName: "scopeSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }
}
