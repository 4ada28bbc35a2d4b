import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The root's screen while nobody is signed in. The other sign-in screens are pushed over it.
AuthPage {
    id: page
    objectName: "loginScreen"
    pageName: L10n.t("auth.login")
    showBar: false
    property bool tried: false

    function submit() {
        page.tried = true
        if (email.errorText.length > 0 || password.errorText.length > 0)
            return
        flow.login(email.text, password.text)
    }

    AuthFlow {
        id: flow
        objectName: "loginScreenFlow"
        onNeedsVerification: (address) => {
            Nav.open(Route.Verify, { email: address, resendOnOpen: true })
        }
        onNeedsTwoFactor: (address, secret) => {
            Nav.open(Route.TwoFactor, { email: address, password: secret })
        }
    }

    AuthHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        title: L10n.t("auth.welcome_title")
        subtitle: L10n.t("auth.welcome_sub")
    }
    ErrorBanner {
        Layout.fillWidth: true
        message: flow.error.length > 0 ? flow.error : flow.noticeText(SessionNotice.hasNotice, SessionNotice.text)
    }
    AuthField {
        id: email
        objectName: "loginEmail"
        Layout.fillWidth: true
        label: L10n.t("auth.email")
        placeholder: "name@example.com"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        errorText: page.tried ? flow.emailError(email.text) : ""
        onAccepted: password.input.forceActiveFocus()
    }
    AuthField {
        id: password
        objectName: "loginPassword"
        Layout.fillWidth: true
        label: L10n.t("auth.password")
        placeholder: "••••••••"
        password: true
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        errorText: page.tried ? flow.loginPasswordError(password.text) : ""
        onRevealClicked: password.revealed = !password.revealed
        onAccepted: page.submit()
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: -8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "forgotButton"
            font.capitalization: Font.MixedCase
            flat: true
            text: L10n.t("auth.forgot_password")
            onClicked: Nav.open(Route.Forgot)
        }
    }
    BusyButton {
        objectName: "loginButton"
        Layout.fillWidth: true
        text: L10n.t("auth.login")
        busy: flow.busy
        onClicked: page.submit()
    }
    Button {
        objectName: "registerButton"
        font.capitalization: Font.MixedCase
        Layout.fillWidth: true
        implicitHeight: 52
        flat: true
        text: L10n.t("auth.no_account")
        background: Rectangle {
            radius: Theme.radiusSmall
            color: "transparent"
            border.width: 1
            border.color: Theme.tint(Theme.foreground, 0.25)
            implicitHeight: 44
        }
        onClicked: Nav.open(Route.Register)
    }
}
