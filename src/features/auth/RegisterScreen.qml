import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new account: names, mobile, e-mail and password; success goes on to the e-mail check.
AuthPage {
    id: page
    objectName: "registerScreen"
    barTitle: L10n.t("auth.register")
    property bool tried: false
    property bool showPasswords: false

    function submit() {
        page.tried = true
        for (const f of [firstName, lastName, mobile, email, password, confirm])
            if (f.errorText.length > 0)
                return
        flow.registerAccount(email.text, firstName.text, lastName.text, mobile.text, password.text)
    }

    AuthFlow {
        id: flow
        objectName: "registerScreenFlow"
        // The server has mailed the code already: no second request on the next screen.
        onRegistered: (address) => {
            Nav.replace(Route.Verify, { email: address, resendOnOpen: false })
        }
    }

    ErrorBanner {
        Layout.fillWidth: true
        message: flow.error
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacing
        AuthField {
            id: firstName
            objectName: "registerFirstName"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ltr: false
            label: L10n.t("auth.first_name")
            errorText: page.tried ? flow.requiredError(firstName.text) : ""
        }
        AuthField {
            id: lastName
            objectName: "registerLastName"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ltr: false
            label: L10n.t("auth.last_name")
            errorText: page.tried ? flow.requiredError(lastName.text) : ""
        }
    }
    AuthField {
        id: mobile
        objectName: "registerMobile"
        Layout.fillWidth: true
        label: L10n.t("auth.mobile")
        placeholder: "09123456789"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        errorText: page.tried ? flow.mobileError(mobile.text) : ""
    }
    AuthField {
        id: email
        objectName: "registerEmail"
        Layout.fillWidth: true
        label: L10n.t("auth.email")
        placeholder: "name@example.com"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        errorText: page.tried ? flow.emailError(email.text) : ""
    }
    AuthField {
        id: password
        objectName: "registerPassword"
        Layout.fillWidth: true
        label: L10n.t("auth.password")
        placeholder: "••••••••"
        password: true
        revealed: page.showPasswords
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        errorText: page.tried ? flow.newPasswordError(password.text) : ""
        onRevealClicked: page.showPasswords = !page.showPasswords
    }
    AuthField {
        id: confirm
        objectName: "registerConfirm"
        Layout.fillWidth: true
        label: L10n.t("auth.password_confirm")
        placeholder: "••••••••"
        password: true
        revealed: page.showPasswords
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        errorText: page.tried ? flow.confirmError(password.text, confirm.text) : ""
        onRevealClicked: page.showPasswords = !page.showPasswords
        onAccepted: page.submit()
    }
    BusyButton {
        objectName: "registerSubmit"
        Layout.fillWidth: true
        Layout.topMargin: 6
        text: L10n.t("auth.register")
        busy: flow.busy
        onClicked: page.submit()
    }
    Button {
        objectName: "haveAccountButton"
        font.capitalization: Font.MixedCase
        Layout.alignment: Qt.AlignHCenter
        flat: true
        text: L10n.t("auth.have_account")
        onClicked: if (page.StackView.view) page.StackView.view.pop()
    }
}
