import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// Turns two-step sign-in on or off once the password is given. Result true once switched.
AppSheet {
    id: sheet
    objectName: "twoFactorSheet"
    property bool enabling: true
    title: enabling ? L10n.t("settings.two_factor_enable") : L10n.t("settings.two_factor_disable")
    onOpened: password.input.forceActiveFocus()

    AccountAction {
        id: action
        onRefused: (key) => Sheets.showSnack(password, L10n.t(key))
        onFailed: (message) => Sheets.showSnack(password, message)
        onSucceeded: {
            Sheets.showSnack(password, L10n.t(sheet.enabling ? "settings.two_factor_on" : "settings.two_factor_off"))
            sheet.finish(true)
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing
        Label {
            Layout.fillWidth: true
            text: sheet.enabling ? L10n.t("settings.two_factor_enable_sub") : L10n.t("settings.two_factor_disable_sub")
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            color: Theme.muted
        }
        AuthField {
            id: password
            objectName: "twoFactorPassword"
            Layout.fillWidth: true
            label: L10n.t("auth.password")
            password: true
            onRevealClicked: revealed = !revealed
            onAccepted: confirm.clicked()
        }
        BusyButton {
            id: confirm
            objectName: "twoFactorConfirm"
            Layout.fillWidth: true
            text: sheet.title
            busy: action.busy
            onClicked: action.setTwoFactor(sheet.enabling, password.text)
        }
    }
}
