import QtQuick
import QtQuick.Controls
import Zelvant

// A page that asks for reminders the way the home shell does.
ApplicationWindow {
    id: win
    width: 600
    height: 700
    visible: true

    ReminderPromptLauncher { id: launcher }

    Item { id: page; anchors.fill: parent }

    function ask(isCurrent) {
        return launcher.maybeAskForReminders(page, isCurrent) !== null
    }
}
