// qmllint disable deferred-property-id
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The question before a new timer starts while another exists. Result: "save", "discard", or
// "cancel" (also when dismissed).
Dialog {
    id: dialog
    objectName: "runningTimerDialog"
    property string message
    property string answer: "cancel"
    signal finished(var result)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(Theme.dialogWidth, (parent ? parent.width : Theme.dialogWidth) - 2 * Theme.spacingXl)
    title: L10n.t("timer.already_running")
    onAboutToShow: dialog.answer = "cancel"
    onOpened: saveButton.forceActiveFocus()
    onClosed: dialog.finished(dialog.answer)
    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.sheet
        border.width: 1
        border.color: Theme.outline
    }

    function choose(value) {
        dialog.answer = value
        dialog.close()
    }

    contentItem: Column {
        spacing: Theme.spacingM
        Label {
            objectName: "runningTimerMessage"
            width: parent.width
            text: dialog.message
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.lines(font.pixelSize, Theme.dialogLine)
            font.pixelSize: Theme.fontBodyLarge
        }
        FilledButton {
            id: saveButton
            objectName: "runningTimerSave"
            width: parent.width
            text: L10n.t("timer.save_and_start")
            Keys.onReturnPressed: saveButton.clicked()
            onClicked: dialog.choose("save")
        }
        Button {
            objectName: "runningTimerDiscard"
            width: parent.width
            flat: true
            font.capitalization: Font.MixedCase
            text: L10n.t("timer.discard_and_start")
            onClicked: dialog.choose("discard")
        }
        Button {
            objectName: "runningTimerCancel"
            width: parent.width
            flat: true
            font.capitalization: Font.MixedCase
            text: L10n.t("common.cancel")
            onClicked: dialog.choose("cancel")
        }
    }
}
