import QtQuick
import QtQuick.Controls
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
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.lines(font.pixelSize, Theme.bodyLine)
        font.pixelSize: Theme.fontBodyLarge
    }

    Item { width: 1; height: 12 }

    FilledButton {
        objectName: "reminderPromptAccept"
        width: parent ? parent.width : implicitWidth
        icon.source: Theme.iconUrl("notifications_active")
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
