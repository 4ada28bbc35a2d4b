import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The app lock's switches: on/off with a PIN, change the PIN, biometric unlocking.
AppSheet {
    id: sheet
    objectName: "appLockSettingsSheet"
    title: L10n.t("security.app_lock")
    property bool biometricsAvailable: false

    AppLockSheets { id: steps }

    Label {
        objectName: "appLockHint"
        width: parent.width
        text: L10n.t("security.app_lock_hint")
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.lines(font.pixelSize, Theme.bodyLine)
        color: Theme.muted
    }

    SettingRow {
        objectName: "appLockEnable"
        glyph: "lock"
        title: L10n.t("security.enable")
        showSwitch: true
        on: AppLock.enabled
        onActivated: {
            if (AppLock.enabled) {
                steps.verifyCurrentPin(sheet.contentItem, function() { AppLock.disable() })
            } else {
                steps.askNewPin(sheet.contentItem, function(pin) { AppLock.enable(pin) })
            }
        }
    }

    SettingRow {
        objectName: "appLockChange"
        visible: AppLock.enabled
        glyph: "lock"
        title: L10n.t("security.change_pin")
        onActivated: {
            const context = sheet.contentItem
            const host = SnackHost.capture(context)
            steps.verifyCurrentPin(context, function() {
                steps.askNewPin(context, function(pin) {
                    if (AppLock.enable(pin) && host) host.show(L10n.t("security.pin_changed"))
                })
            })
        }
    }

    SettingRow {
        objectName: "appLockBiometrics"
        visible: AppLock.enabled && sheet.biometricsAvailable
        glyph: "fingerprint"
        title: L10n.t("security.biometrics")
        subtitle: L10n.t("security.biometrics_sub")
        showSwitch: true
        on: AppLock.biometrics
        onActivated: {
            if (AppLock.biometrics) {
                AppLock.setBiometrics(false)
            } else {
                AppLockTasks.authenticate(L10n.t("security.biometric_reason"), function(ok) {
                    if (ok) AppLock.setBiometrics(true)
                })
            }
        }
    }

    // A row of the sheet: icon, texts and, for switches, a switch that shows `on`. The switch
    // does not flip itself; the owner changes `on` once the step behind it succeeded.
    component SettingRow: ItemDelegate {
        id: row
        property string glyph
        property string title
        property string subtitle
        property bool showSwitch: false
        property bool on: false
        signal activated()
        width: parent ? parent.width : 0
        leftPadding: Theme.spacingXs
        rightPadding: Theme.spacingXs
        onClicked: activated()
        contentItem: RowLayout {
            spacing: 14
            AppIcon {
                glyph: row.glyph
                size: Theme.icon
                color: Theme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingTiny
                Label {
                    Layout.fillWidth: true
                    text: row.title
                    horizontalAlignment: Text.AlignLeft
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: row.subtitle.length > 0
                    text: row.subtitle
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: Theme.fontSmall
                    color: Theme.muted
                    wrapMode: Text.Wrap
                }
            }
            Switch {
                objectName: row.objectName + "Switch"
                visible: row.showSwitch
                checkable: false
                checked: row.on
                onClicked: row.activated()
            }
        }
    }
}
