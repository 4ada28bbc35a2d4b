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

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // The keys go to the dialog: the action button has the focus (Enter confirms), Tab moves
    // to Cancel, Escape dismisses.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(Theme.dialogWidth, (parent ? parent.width : Theme.dialogWidth) - 2 * Theme.spacingXl)
    onAboutToShow: answer = false
    onOpened: actionButton.forceActiveFocus()
    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.sheet
        border.width: 1
        border.color: Theme.outline
    }
    onClosed: finished(answer)

    contentItem: Label {
        objectName: "confirmMessage"
        text: dialog.message
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.lines(font.pixelSize, Theme.dialogLine)
        font.pixelSize: Theme.fontBodyLarge
    }

    footer: DialogButtonBox {
        spacing: Theme.spacingS
        padding: Theme.spacing + 2
        background: null
        Button {
            font.capitalization: Font.MixedCase
            objectName: "confirmCancel"
            flat: true
            text: L10n.t("common.cancel")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
        FilledButton {
            id: actionButton
            objectName: "confirmAction"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            text: dialog.actionLabel.length > 0 ? dialog.actionLabel : L10n.t("common.done")
            Material.accent: dialog.destructive ? Theme.destructive : Theme.primary
            onClicked: {
                dialog.answer = true
                dialog.close()
            }
        }
    }
}
