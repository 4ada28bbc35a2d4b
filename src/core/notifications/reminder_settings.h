#pragma once

#include <QHashFunctions>
#include <QObject>
#include <QString>

#include <optional>

// Time of day of the due reminders, stored as "HH:MM".
struct ReminderTime {
    int hour = 9;
    int minute = 0;

    QString encode() const;
    // 09:00 unless the text is exactly two integers around ":" within 0–23 and 0–59.
    static ReminderTime decode(const std::optional<QString>& text);

    bool operator==(const ReminderTime&) const = default;
};

inline size_t qHash(const ReminderTime& t, size_t seed = 0) noexcept {
    return qHashMulti(seed, t.hour, t.minute);
}

// Whether reminders are on ("reminders_enabled"), and the one-time prompt's mark.
class RemindersEnabled : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY changed)
    Q_PROPERTY(bool shouldPrompt READ shouldPrompt NOTIFY promptedChanged)

public:
    static const QString kEnabledKey;   // "reminders_enabled"
    static const QString kPromptedKey;  // "reminders_permission_asked"

    explicit RemindersEnabled(QObject* parent = nullptr);  // reads the store

    bool value() const { return value_; }
    // Turning off cancels every scheduled notification.
    Q_INVOKABLE void set(bool value);
    bool shouldPrompt() const;
    Q_INVOKABLE void markPrompted();

signals:
    void changed();
    void promptedChanged();

private:
    bool value_;
};

class ReminderTimeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(int hour READ hour NOTIFY changed)
    Q_PROPERTY(int minute READ minute NOTIFY changed)

public:
    static const QString kSettingKey;  // "reminders_time"

    explicit ReminderTimeController(QObject* parent = nullptr);  // reads the store

    const ReminderTime& value() const { return value_; }
    QString text() const { return value_.encode(); }
    int hour() const { return value_.hour; }
    int minute() const { return value_.minute; }
    void set(const ReminderTime& time);
    // From a time picker; out-of-range parts are refused.
    Q_INVOKABLE bool setTime(int hour, int minute);

signals:
    void changed();

private:
    ReminderTime value_;
};
