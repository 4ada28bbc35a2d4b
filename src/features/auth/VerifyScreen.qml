import QtQuick
import Zelvant

// The e-mail check after registering, or after signing in to an account not yet verified.
CodeScreen {
    id: page
    objectName: "verifyScreen"
    // True when opened from a sign-in attempt: that attempt mailed nothing, so ask for a code.
    property bool resendOnOpen: false
    property bool opening: false
    barTitle: L10n.t("auth.verify_title")
    subtitle: L10n.t("auth.verify_sub", { "email": page.email })
    actionText: L10n.t("common.next")

    onSubmitRequested: (code) => page.flow.verify(code, page.email)
    onResendRequested: page.flow.resend(page.email)
    Component.onCompleted: {
        if (page.resendOnOpen) {
            page.opening = true
            page.flow.resend(page.email)
        } else {
            page.countdown.start()
        }
    }
    Connections {
        target: page.flow
        // The first request failed: leave the resend button usable rather than stuck at 90,
        // unless the server asked to wait (its window then runs on the button).
        function onFailed() {
            if (page.opening && page.flow.waitRemaining < 1) page.countdown.finish()
            page.opening = false
        }
        function onCodeSent() { page.opening = false }
    }
}
