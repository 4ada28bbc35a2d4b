import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// What the e-mail check and the two-step sign-in share: header, banner, the six-digit field that
// submits by itself, the main button and the resend button with its countdown.
AuthPage {
    id: page
    property string email
    property string subtitle
    property string actionText
    property alias flow: codeFlow
    property alias countdown: resendCountdown
    // Filled by the screen: send the code, ask for a new one.
    signal submitRequested(string code)
    signal resendRequested()

    function submit() {
        if (!codeFlow.busy) page.submitRequested(codeInput.text)
    }

    AuthFlow {
        id: codeFlow
        objectName: page.objectName + "Flow"
        onCodeSent: resendCountdown.start()
        // A refused resend waits out the server's window, not the usual 90 seconds.
        onThrottled: (operation, seconds) => {
            if (operation !== "verify" && operation !== "loginVerify") resendCountdown.startFor(seconds)
        }
        onSignedIn: AppRoot.popToFirstRoute()
    }
    ResendCountdown {
        id: resendCountdown
        objectName: "resendCountdown"
    }

    AuthHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        title: page.barTitle
        subtitle: page.subtitle
    }
    ErrorBanner {
        Layout.fillWidth: true
        message: codeFlow.error
    }
    CodeField {
        id: codeInput
        objectName: "codeInput"
        Layout.fillWidth: true
        onCompleted: page.submit()
        onAccepted: page.submit()
    }
    BusyButton {
        objectName: "codeSubmit"
        Layout.fillWidth: true
        Layout.topMargin: 6
        text: page.actionText
        busy: codeFlow.busy
        onClicked: page.submit()
    }
    Button {
        objectName: "resendButton"
        font.capitalization: Font.MixedCase
        Layout.alignment: Qt.AlignHCenter
        flat: true
        enabled: resendCountdown.remaining < 1 && !codeFlow.busy
        text: codeFlow.resendLabel(resendCountdown.remaining)
        onClicked: page.resendRequested()
    }
}
