import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A newer published version. A required update can only be left by exiting the program.
Dialog {
    id: dialog
    objectName: "updateDialog"
    readonly property bool required: UpdateCheck.forceUpdate
    signal exitRequested()

    // The version comes from the server and is shown as rich text: no markup gets through.
    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    anchors.centerIn: parent
    modal: true
    focus: true  // Enter takes the focused button, Tab moves between them
    onOpened: nowButton.forceActiveFocus()
    closePolicy: required ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: Math.min(440, (parent ? parent.width : 440) - 2 * Theme.spacingXl)
    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.sheet
        border.width: 1
        border.color: Theme.outline
    }

    header: RowLayout {
        spacing: Theme.spacing
        Item { Layout.preferredWidth: 10 }
        Rectangle {
            Layout.topMargin: 22
            width: 44
            height: 44
            radius: Theme.radius
            color: Theme.tint(Theme.primary, 0.12)
            AppIcon {
                anchors.centerIn: parent
                glyph: "update"
                size: 24
                color: Theme.primary
            }
        }
        Label {
            objectName: "updateTitle"
            Layout.topMargin: 22
            Layout.fillWidth: true
            text: L10n.t("update.title")
            font.pixelSize: Theme.fontTitle
            font.bold: true
            wrapMode: Text.Wrap
        }
        Item { Layout.preferredWidth: 10 }
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing
        Label {
            objectName: "updateVersion"
            Layout.fillWidth: true
            textFormat: Text.StyledText
            text: L10n.t("update.new_version", { version: "<b>" + dialog.escaped(Fmt.faDigitsIfFa(UpdateCheck.latestVersion)) + "</b>" })
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.lines(font.pixelSize, Theme.bodyLine)
        }
        Label {
            objectName: "updateMessage"
            Layout.fillWidth: true
            text: UpdateCheck.updateMessage.length > 0 ? UpdateCheck.updateMessage : L10n.t("update.message_default")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.lines(font.pixelSize, Theme.bodyLine)
            color: Theme.muted
        }
        Label {
            objectName: "updateForceNote"
            visible: dialog.required
            Layout.fillWidth: true
            padding: Theme.spacing
            text: L10n.t("update.force_note")
            color: Theme.error
            wrapMode: Text.Wrap
            background: Rectangle {
                radius: Theme.radius
                color: Theme.tint(Theme.error, 0.12)
            }
        }
    }

    footer: DialogButtonBox {
        spacing: Theme.spacingS
        padding: Theme.spacing + 2
        background: null
        Button {
            objectName: dialog.required ? "updateExit" : "updateLater"
            font.capitalization: Font.MixedCase
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            flat: true
            text: dialog.required ? L10n.t("update.exit") : L10n.t("update.later")
            onClicked: {
                if (dialog.required) dialog.exitRequested()
                else dialog.close()
            }
        }
        FilledButton {
            id: nowButton
            objectName: "updateNow"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            icon.source: Theme.iconUrl("download")
            enabled: UpdateCheck.link.length > 0
            text: L10n.t("update.now")
            onClicked: UpdateCheck.openLink()  // the dialog stays open
        }
    }
}
