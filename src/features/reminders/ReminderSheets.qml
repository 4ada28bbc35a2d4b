pragma Singleton
import QtQuick
import Zelvant

// maybeAskForReminders: the one-time reminder prompt, for the home shell to call shortly after
// it first appears. `isCurrentRoute` tells whether the asking page is the top-most one.
QtObject {
    id: reminderSheets

    property Item askedFrom: null
    property Component promptSheet: null

    function maybeAskForReminders(context, isCurrentRoute) {
        if (!ReminderPrompt.begin(isCurrentRoute !== false)) return null
        askedFrom = context
        if (!promptSheet) promptSheet = Qt.createComponent("ReminderPromptSheet.qml")
        return Sheets.showAppSheet(context, promptSheet, {}, function(result) {
            ReminderPrompt.answer(result === true)
        })
    }

    property Connections denials: Connections {
        target: ReminderPrompt
        function onDenied() {
            if (reminderSheets.askedFrom)
                Sheets.showSnack(reminderSheets.askedFrom, L10n.t("settings.reminders_denied"))
        }
    }
}
