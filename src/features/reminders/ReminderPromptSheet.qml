import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The one-time offer to turn reminders on. Answers true for yes; anything else counts as no.
AppSheet {
    id: sheet
    objectName: "reminderPromptSheet"
    title: L10n.t("reminders.prompt_title")

    Label {
        Layout.fillWidth: true
        width: parent ? parent.width : implicitWidth
        text: L10n.t("reminders.prompt_body")
        wrapMode: Text.Wrap
        lineHeight: 1.6
        font.pixelSize: 15
    }

    Item { width: 1; height: 12 }

    FilledButton {
        objectName: "reminderPromptAccept"
        width: parent ? parent.width : implicitWidth
        icon.source: "qrc:/icons/notifications_active.svg"
        text: L10n.t("reminders.prompt_accept")
        onClicked: sheet.finish(true)
    }

    Button {
        objectName: "reminderPromptLater"
        width: parent ? parent.width : implicitWidth
        flat: true
        font.capitalization: Font.MixedCase
        text: L10n.t("reminders.prompt_later")
        onClicked: sheet.finish(false)
    }
}
