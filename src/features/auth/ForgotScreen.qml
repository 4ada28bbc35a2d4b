import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new password with a code mailed to the account's address; the reset signs the user in.
AuthPage {
    id: page
    objectName: "forgotScreen"
    barTitle: L10n.t("auth.reset_title")
    property bool codeSent: false
    property bool revealed: false

    function sendCode() { flow.forgot(email.text) }
    function reset() { flow.resetPassword(code.text, email.text, newPassword.text) }

    AuthFlow {
        id: flow
        objectName: "forgotScreenFlow"
        onCodeSent: page.codeSent = true
        onPasswordReset: {
            const host = SnackHost.capture(page, true)
            AppRoot.popToFirstRoute()
            if (host) host.show(L10n.t("auth.reset_done"))
        }
    }

    AuthHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        title: L10n.t("auth.reset_title")
        subtitle: L10n.t("auth.reset_sub")
    }
    ErrorBanner {
        Layout.fillWidth: true
        message: flow.error
    }
    AuthField {
        id: email
        objectName: "forgotEmail"
        Layout.fillWidth: true
        enabled: !page.codeSent
        label: L10n.t("auth.email")
        placeholder: "name@example.com"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        onAccepted: if (!page.codeSent) page.sendCode()
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: page.codeSent
        spacing: 14
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            FieldLabel {
                Layout.fillWidth: true
                text: L10n.t("auth.verify_code")
            }
            CodeField {
                id: code
                objectName: "forgotCode"
                Layout.fillWidth: true
                filtered: false
            }
        }
        AuthField {
            id: newPassword
            objectName: "forgotNewPassword"
            Layout.fillWidth: true
            label: L10n.t("auth.new_password")
            placeholder: "••••••••"
            password: true
            revealed: page.revealed
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onRevealClicked: page.revealed = !page.revealed
            onAccepted: page.reset()
        }
    }
    BusyButton {
        objectName: "forgotSubmit"
        Layout.fillWidth: true
        Layout.topMargin: 6
        text: page.codeSent ? L10n.t("auth.reset_title") : L10n.t("auth.send_code")
        busy: flow.busy
        enabled: !flow.busy && (page.codeSent || flow.waitRemaining < 1)
        onClicked: page.codeSent ? page.reset() : page.sendCode()
    }
    Button {
        objectName: "forgotResend"
        font.capitalization: Font.MixedCase
        Layout.alignment: Qt.AlignHCenter
        visible: page.codeSent
        flat: true
        enabled: !flow.busy && flow.waitRemaining < 1
        text: L10n.t("auth.resend_code")
        onClicked: page.sendCode()
    }
}
