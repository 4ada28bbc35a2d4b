/*
 * Keeps the reminders switch, the prompt's mark and the reminder time in the local settings store.
 * The switch and the time are read once on construction and then served from memory, while the
 * mark is looked up in the store on each query. Changing the switch or the time updates memory,
 * signals the change and then writes the store.
 */
#include "notifications/reminder_settings.h"

#include "db/local_store.h"
#include "notifications/reminders.h"

const QString RemindersEnabled::kEnabledKey = QStringLiteral("reminders_enabled");
const QString RemindersEnabled::kPromptedKey = QStringLiteral("reminders_permission_asked");
const QString ReminderTimeController::kSettingKey = QStringLiteral("reminders_time");

QString ReminderTime::encode() const {
    return QStringLiteral("%1:%2")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

ReminderTime ReminderTime::decode(const std::optional<QString>& text) {
    if (!text) return {};
    const QStringList parts = text->split(QLatin1Char(':'));
    if (parts.size() != 2) return {};
    bool hourOk = false;
    bool minuteOk = false;
    const int h = parts[0].toInt(&hourOk);
    const int m = parts[1].toInt(&minuteOk);
    // Single digits pass, so "9:5" gives 09:05, while "24:00" falls back to 09:00.
    if (!hourOk || !minuteOk || h < 0 || h > 23 || m < 0 || m > 59) return {};
    return {h, m};
}

// Only a stored "false" means off; with nothing stored yet, reminders are on.
RemindersEnabled::RemindersEnabled(QObject* parent)
    : QObject(parent), value_(LocalStore::getSetting(kEnabledKey) != QStringLiteral("false")) {}

void RemindersEnabled::set(bool value) {
    if (value != value_) {
        value_ = value;
        emit changed();
    }
    LocalStore::setSetting(kEnabledKey, value ? QStringLiteral("true") : QStringLiteral("false"));
    // On a change, changed() has by now made ReminderScheduler drop its job and timer, so no
    // waiting rebuild puts the reminders back.
    if (!value) Reminders::detach(Reminders::cancelAll());
}

bool RemindersEnabled::shouldPrompt() const {
    return LocalStore::getSetting(kPromptedKey) != QStringLiteral("true");
}

void RemindersEnabled::markPrompted() {
    // Read before the write; afterwards it would be false and the signal would not be sent.
    const bool was = shouldPrompt();
    LocalStore::setSetting(kPromptedKey, QStringLiteral("true"));
    if (was) emit promptedChanged();
}

ReminderTimeController::ReminderTimeController(QObject* parent)
    : QObject(parent), value_(ReminderTime::decode(LocalStore::getSetting(kSettingKey))) {}

void ReminderTimeController::set(const ReminderTime& time) {
    if (!(time == value_)) {
        value_ = time;
        emit changed();
    }
    LocalStore::setSetting(kSettingKey, time.encode());
}

bool ReminderTimeController::setTime(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    set({hour, minute});
    return true;
}
