import QtQuick
import Zelvant

// The second step of a sign-in for accounts with two-step verification.
CodeScreen {
    id: page
    objectName: "twoFactorScreen"
    // As typed in the sign-in attempt that asked for the code.
    property string password
    barTitle: L10n.t("auth.two_factor_title")
    subtitle: L10n.t("auth.two_factor_sub", { "email": page.email })
    actionText: L10n.t("auth.two_factor_action")

    onSubmitRequested: (code) => page.flow.loginVerify(code, page.email, page.password)
    // Signing in again mails a new code, or signs in when the server no longer asks for one.
    onResendRequested: page.flow.resendTwoFactor(page.email, page.password)
    Component.onCompleted: page.countdown.start()
}
