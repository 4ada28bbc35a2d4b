import QtQuick
import QtQuick.Layouts
import Zelvant

// The current and a new password. Stays open on a failure; result true once changed.
AppSheet {
    id: sheet
    objectName: "changePasswordSheet"
    title: L10n.t("settings.change_password")
    onOpened: current.input.forceActiveFocus()

    AccountAction {
        id: action
        onRefused: (key) => Sheets.showSnack(current, L10n.t(key))
        onFailed: (message) => Sheets.showSnack(current, message)
        onSucceeded: {
            Sheets.showSnack(current, L10n.t("settings.password_changed"))
            sheet.finish(true)
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing
        AuthField {
            id: current
            objectName: "currentPassword"
            Layout.fillWidth: true
            label: L10n.t("settings.current_password")
            password: true
            onRevealClicked: revealed = !revealed
        }
        AuthField {
            id: next
            objectName: "newPassword"
            Layout.fillWidth: true
            label: L10n.t("auth.new_password")
            password: true
            onRevealClicked: revealed = !revealed
            onAccepted: save.clicked()
        }
        BusyButton {
            id: save
            objectName: "changePasswordSave"
            Layout.fillWidth: true
            text: action.busy ? L10n.t("settings.password_changing") : L10n.t("common.save")
            busy: action.busy
            onClicked: action.changePassword(current.text, next.text)
        }
    }
}
