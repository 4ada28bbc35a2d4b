pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new client (empty clientUuid) or an edited one. Phone and e-mail stay left to right.
// Result: the saved client's uuid.
AppSheet {
    id: sheet
    objectName: "clientFormSheet"
    property string clientUuid

    title: form.isNew ? L10n.t("clients.new") : L10n.t("clients.edit")
    scrollable: true
    onOpened: if (form.isNew) nameField.forceActiveFocus()

    ClientForm {
        id: form
        uuid: sheet.clientUuid
        onSaved: (uuid) => sheet.finish(uuid)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(nameField, L10n.t(error))
    }

    FieldLabel { width: parent.width; text: L10n.t("clients.name") }
    TextField {
        id: nameField
        objectName: "clientNameField"
        width: parent.width
        text: form.name
        onTextEdited: form.name = text
        selectByMouse: true
        LayoutMirroring.enabled: false
        horizontalAlignment: (length === 0 ? L10n.rtl : Ui.isRightToLeft(text)) ? TextInput.AlignRight : TextInput.AlignLeft
    }
    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("clients.company") }
    TextField {
        objectName: "clientCompanyField"
        width: parent.width
        text: form.company
        onTextEdited: form.company = text
        selectByMouse: true
        LayoutMirroring.enabled: false
        horizontalAlignment: (length === 0 ? L10n.rtl : Ui.isRightToLeft(text)) ? TextInput.AlignRight : TextInput.AlignLeft
    }
    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: Theme.spacing
        rowSpacing: 0
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("clients.phone") }
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("clients.email") }
        TextField {
            objectName: "clientPhoneField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: form.phone
            onTextEdited: form.phone = text
            selectByMouse: true
            inputMethodHints: Qt.ImhDialableCharactersOnly
            LayoutMirroring.enabled: false
            horizontalAlignment: TextInput.AlignLeft
        }
        TextField {
            objectName: "clientEmailField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: form.email
            onTextEdited: form.email = text
            selectByMouse: true
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            LayoutMirroring.enabled: false
            horizontalAlignment: TextInput.AlignLeft
        }
    }
    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("clients.notes") }
    TextArea {
        id: notesField
        objectName: "clientNotesField"
        width: parent.width
        height: Math.max(implicitHeight, 3 * notesMetrics.lineSpacing + topPadding + bottomPadding)
        text: form.notes
        onTextChanged: form.notes = text
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
        FontMetrics { id: notesMetrics; font: notesField.font }
    }
    Item { width: 1; height: Theme.spacing }
    FilledButton {
        objectName: "clientSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }
}
