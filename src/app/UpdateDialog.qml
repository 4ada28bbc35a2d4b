import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// A newer published version. A required update can only be left by exiting the program.
Dialog {
    id: dialog
    objectName: "updateDialog"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool required: UpdateCheck.forceUpdate
    signal exitRequested()

    // The version comes from the server and is shown as rich text: no markup gets through.
    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    anchors.centerIn: parent
    modal: true
    closePolicy: required ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    background: Rectangle {
        radius: 24
        color: Tone.sheet(dialog.dark)
        border.width: 1
        border.color: Tone.outline(dialog.dark)
    }

    header: RowLayout {
        spacing: 12
        Item { Layout.preferredWidth: 10 }
        Rectangle {
            Layout.topMargin: 22
            width: 44
            height: 44
            radius: 12
            color: Tone.tint(dialog.Material.primary, 0.12)
            AppIcon {
                anchors.centerIn: parent
                glyph: "update"
                size: 24
                color: dialog.Material.primary
            }
        }
        Label {
            objectName: "updateTitle"
            Layout.topMargin: 22
            Layout.fillWidth: true
            text: L10n.t("update.title")
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
        }
        Item { Layout.preferredWidth: 10 }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            objectName: "updateVersion"
            Layout.fillWidth: true
            textFormat: Text.StyledText
            text: L10n.t("update.new_version", { version: "<b>" + dialog.escaped(Fmt.faDigitsIfFa(UpdateCheck.latestVersion)) + "</b>" })
            wrapMode: Text.Wrap
            lineHeight: AppRoot.bodyLineHeight
        }
        Label {
            objectName: "updateMessage"
            Layout.fillWidth: true
            text: UpdateCheck.updateMessage.length > 0 ? UpdateCheck.updateMessage : L10n.t("update.message_default")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: AppRoot.bodyLineHeight
            color: Tone.muted(dialog.dark)
        }
        Label {
            objectName: "updateForceNote"
            visible: dialog.required
            Layout.fillWidth: true
            padding: 12
            text: L10n.t("update.force_note")
            color: Tone.error(dialog.dark)
            wrapMode: Text.Wrap
            background: Rectangle {
                radius: 12
                color: Tone.tint(Tone.error(dialog.dark), 0.12)
            }
        }
    }

    footer: DialogButtonBox {
        spacing: 8
        padding: 14
        background: null
        Button {
            objectName: dialog.required ? "updateExit" : "updateLater"
            font.capitalization: Font.MixedCase
            flat: true
            text: dialog.required ? L10n.t("update.exit") : L10n.t("update.later")
            onClicked: {
                if (dialog.required) dialog.exitRequested()
                else dialog.close()
            }
        }
        FilledButton {
            objectName: "updateNow"
            icon.source: "qrc:/icons/download.svg"
            enabled: UpdateCheck.link.length > 0
            text: L10n.t("update.now")
            onClicked: UpdateCheck.openLink()  // the dialog stays open
        }
    }
}
