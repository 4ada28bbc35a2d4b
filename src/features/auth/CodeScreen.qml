import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// What the e-mail check and the two-step sign-in share: header, banner, the six-digit field that
// submits by itself, the main button and the resend button with its countdown.
AuthPage {
    id: page
    property string email
    property string subtitle
    property string actionText
    property alias flow: flow
    property alias countdown: countdown
    property alias code: codeInput
    // Filled by the screen: send the code, ask for a new one.
    signal submitRequested(string code)
    signal resendRequested()

    function submit() {
        if (!flow.busy) page.submitRequested(codeInput.text)
    }

    AuthFlow {
        id: flow
        objectName: page.objectName + "Flow"
        onCodeSent: countdown.start()
        onSignedIn: AppRoot.popToFirstRoute()
    }
    ResendCountdown {
        id: countdown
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
        message: flow.error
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
        busy: flow.busy
        onClicked: page.submit()
    }
    Button {
        objectName: "resendButton"
        Layout.alignment: Qt.AlignHCenter
        flat: true
        enabled: countdown.remaining < 1 && !flow.busy
        text: flow.resendLabel(countdown.remaining)
        onClicked: page.resendRequested()
    }
}
