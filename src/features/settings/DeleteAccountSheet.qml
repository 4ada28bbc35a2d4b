import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The last step of deleting the account: the password and the phrase typed out. On success the
// session ends, which closes the sheet and shows the sign-in screen. Changes still unsent after
// the last push are counted in a question the user can back out of.
AppSheet {
    id: sheet
    objectName: "deleteAccountSheet"
    title: L10n.t("settings.delete_account")
    readonly property string phrase: L10n.t("settings.delete_phrase")
    onOpened: password.input.forceActiveFocus()

    AccountAction {
        id: action
        onFailed: (message) => Sheets.showSnack(password, message)
        onSucceeded: sheet.finish(true)
        onUnsentAsked: (question) => Sheets.confirm(sheet, question, L10n.t("settings.delete_account"), true,
                                                    function(ok) { if (ok) action.deleteAnyway(typed.text, password.text) })
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: warning.implicitHeight + 2 * Theme.spacing
            radius: Theme.radius
            color: Theme.tint(Theme.destructive, Theme.dark ? 0.16 : 0.10)
            border.width: 1
            border.color: Theme.tint(Theme.destructive, 0.35)
            Label {
                id: warning
                objectName: "deleteWarning"
                anchors.fill: parent
                anchors.margins: Theme.spacing
                text: L10n.t("settings.delete_account_warning")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }
        AuthField {
            id: password
            objectName: "deletePassword"
            Layout.fillWidth: true
            label: L10n.t("auth.password")
            password: true
            onRevealClicked: revealed = !revealed
        }
        AuthField {
            id: typed
            objectName: "deletePhrase"
            Layout.fillWidth: true
            ltr: false
            label: L10n.t("settings.delete_phrase_label", { phrase: sheet.phrase })
        }
        FilledButton {
            id: deleteButton
            objectName: "deleteConfirm"
            Layout.fillWidth: true
            implicitHeight: 52
            Material.accent: Theme.destructive
            text: L10n.t("settings.delete_account")
            enabled: !action.busy && action.deleteAllowed(typed.text, password.text)
            contentItem: Item {
                implicitHeight: Theme.fieldHeight
                Row {
                    anchors.centerIn: parent
                    visible: !action.busy
                    spacing: Theme.spacingS
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "delete"
                        size: Theme.iconM
                        color: deleteButton.enabled ? Theme.primaryText : Theme.muted
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: deleteButton.text
                        font.bold: true
                        color: deleteButton.enabled ? Theme.primaryText : Theme.muted
                    }
                }
                BusyIndicator {
                    objectName: "deleteBusy"
                    anchors.centerIn: parent
                    visible: action.busy
                    running: action.busy
                    implicitWidth: 26
                    implicitHeight: 26
                    padding: 0
                    Material.accent: Theme.foreground
                }
            }
            onClicked: action.deleteAccount(typed.text, password.text)
        }
    }
}
