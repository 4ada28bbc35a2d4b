import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The standard question: cancel, or a filled action button (in the error colours when the
// action destroys something). The result is true only when the action was pressed.
Dialog {
    id: dialog
    objectName: "confirmDialog"
    property string message
    property string actionLabel
    property bool destructive: false
    property bool answer: false
    signal finished(var result)
    readonly property bool dark: Material.theme === Material.Dark

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    onAboutToShow: answer = false
    background: Rectangle {
        radius: 24
        color: Tone.sheet(dialog.dark)
        border.width: 1
        border.color: Tone.outline(dialog.dark)
    }
    onClosed: finished(answer)

    contentItem: Label {
        objectName: "confirmMessage"
        text: dialog.message
        wrapMode: Text.Wrap
        lineHeight: 1.8
        font.pixelSize: 15
    }

    footer: DialogButtonBox {
        spacing: 8
        padding: 14
        background: null
        Button {
            font.capitalization: Font.MixedCase
            objectName: "confirmCancel"
            flat: true
            text: L10n.t("common.cancel")
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: "confirmAction"
            text: dialog.actionLabel.length > 0 ? dialog.actionLabel : L10n.t("common.done")
            Material.accent: dialog.destructive ? Tone.destructive(dialog.dark) : dialog.Material.primary
            onClicked: {
                dialog.answer = true
                dialog.close()
            }
        }
    }
}
