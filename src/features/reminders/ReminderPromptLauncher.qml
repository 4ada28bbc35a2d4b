import QtQuick
import Zelvant

// The one-time reminder prompt, for the home shell to keep and call shortly after it first
// appears: `maybeAskForReminders(page, isCurrentRoute)`, where isCurrentRoute tells whether the
// asking page is the top-most one. Returns the sheet, or null when nothing is asked.
QtObject {
    id: launcher

    property Item askedFrom: null
    readonly property Component promptSheet: Component { ReminderPromptSheet {} }

    function maybeAskForReminders(context, isCurrentRoute) {
        if (!ReminderPrompt.begin(isCurrentRoute !== false)) return null
        askedFrom = context
        return Sheets.showAppSheet(context, promptSheet, {}, function(result) {
            ReminderPrompt.answer(result === true)
        })
    }

    property Connections denials: Connections {
        target: ReminderPrompt
        function onDenied() {
            if (launcher.askedFrom)
                Sheets.showSnack(launcher.askedFrom, L10n.t("settings.reminders_denied"))
        }
    }
}
