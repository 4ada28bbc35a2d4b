pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// Saves a project's terms under a name (prefilled with its title). Result: true once saved.
AppSheet {
    id: sheet
    objectName: "templateSaveSheet"
    property string projectUuid

    title: L10n.t("projects.save_as_template")
    scrollable: true
    onOpened: nameField.forceActiveFocus()

    ProjectTemplateForm {
        id: form
        projectUuid: sheet.projectUuid
        onSaved: sheet.finish(true)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(nameField, L10n.t(error))
    }

    Label {
        width: parent.width
        text: L10n.t("projects.template_hint")
        color: Theme.muted
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        bottomPadding: Theme.spacing
    }
    FieldLabel { width: parent.width; text: L10n.t("projects.template_name") }
    TextField {
        id: nameField
        objectName: "templateNameField"
        width: parent.width
        text: form.name
        onTextEdited: form.name = text
        selectByMouse: true
        LayoutMirroring.enabled: false
        horizontalAlignment: (length === 0 ? L10n.rtl : Ui.isRightToLeft(text)) ? TextInput.AlignRight : TextInput.AlignLeft
        onAccepted: form.save()
    }
    Item { width: 1; height: Theme.spacing }
    FilledButton {
        objectName: "templateSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }
}
