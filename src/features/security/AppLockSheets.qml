import QtQuick
import Zelvant

// The app lock's sheets: the PIN entry steps and the settings sheet. Each result arrives
// through the last argument once the step has ended (undefined when it gave nothing).
// Not a singleton: composite singletons of this module may not import it back. A screen
// declares one (`AppLockSheets { id: appLockSheets }`) and calls
// `appLockSheets.showAppLockSettings(page)`.
QtObject {
    id: security

    // Loaded by name on first use: the settings sheet itself holds one of these.
    property var components: ({})
    function component(file) {
        if (!security.components[file]) security.components[file] = Qt.createComponent(file)
        return security.components[file]
    }

    function showPinEntry(context, title, onResult) {
        return Sheets.showAppSheet(context, security.component("PinEntrySheet.qml"), { title: title }, onResult)
    }

    // Asks for the current PIN; onVerified runs only when it is right.
    function verifyCurrentPin(context, onVerified) {
        const host = SnackHost.capture(context)
        return security.showPinEntry(context, L10n.t("security.enter_pin"), function(pin) {
            if (pin === undefined) return
            if (AppLock.verifyPin(pin)) onVerified()
            else if (host) host.show(L10n.t("security.wrong_pin"))
        })
    }

    // Asks for a new PIN twice; onPin gets it only when both agree.
    function askNewPin(context, onPin) {
        const host = SnackHost.capture(context)
        return security.showPinEntry(context, L10n.t("security.new_pin"), function(first) {
            if (first === undefined) return
            security.showPinEntry(context, L10n.t("security.repeat_pin"), function(second) {
                if (second === undefined) return
                if (second === first) onPin(first)
                else if (host) host.show(L10n.t("security.pin_mismatch"))
            })
        })
    }

    // Asks the platform about biometrics once, then opens the sheet.
    function showAppLockSettings(context, onClosed) {
        AppLockTasks.biometricsAvailable(function(available) {
            if (!Ui.windowRoot(context)) return
            Sheets.showAppSheet(context, security.component("AppLockSettingsSheet.qml"),
                                { biometricsAvailable: available }, onClosed)
        })
    }
}
