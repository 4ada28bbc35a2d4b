#pragma once

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>

#include <optional>

class TaskItem;

// What one task tile shows, display-ready, for the task with `taskUuid`: it follows the task,
// its project, the time entries and the timer, and advances every second while the timer runs
// on this task. The tasks screen, the calendar and the project's tasks tab share it.
class TaskTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString taskUuid READ taskUuid WRITE setTaskUuid NOTIFY taskUuidChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColorName NOTIFY changed)
    Q_PROPERTY(QString priorityColor READ priorityColorName NOTIFY changed)
    Q_PROPERTY(QString priorityLabel READ priorityLabel NOTIFY changed)
    Q_PROPERTY(QString projectUuid READ projectUuid NOTIFY changed)
    Q_PROPERTY(QString projectTitle READ projectTitle NOTIFY changed)
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
    Q_PROPERTY(bool overdue READ overdue NOTIFY changed)
    Q_PROPERTY(bool repeats READ repeats NOTIFY changed)
    Q_PROPERTY(QString checklistText READ checklistText NOTIFY changed)
    Q_PROPERTY(int attachmentCount READ attachmentCount NOTIFY changed)
    // The time item: shown when time was tracked or an estimate is set.
    Q_PROPERTY(bool showTime READ showTime NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    // "error" over the estimate, "primary" while the timer is on this task, else "muted".
    Q_PROPERTY(QString timeTone READ timeTone NOTIFY changed)
    // "timer", "pause" or "play".
    Q_PROPERTY(QString timerGlyph READ timerGlyph NOTIFY changed)
    Q_PROPERTY(bool timerOnThis READ timerOnThis NOTIFY changed)
    // The estimate bar: shown for an open task with an estimate; value 0…1.
    Q_PROPERTY(bool showBar READ showBar NOTIFY changed)
    Q_PROPERTY(qreal barValue READ barValue NOTIFY changed)
    Q_PROPERTY(bool overEstimate READ overEstimate NOTIFY changed)
    // The trailing button: "stop", "start" or "".
    Q_PROPERTY(QString timerAction READ timerAction NOTIFY changed)
    Q_PROPERTY(qint64 trackedSeconds READ trackedSeconds NOTIFY changed)

public:
    explicit TaskTileModel(QObject* parent = nullptr);

    QString taskUuid() const { return taskUuid_; }
    void setTaskUuid(const QString& uuid);

    bool exists() const { return v_.exists; }
    QString title() const { return v_.title; }
    bool done() const { return v_.done; }
    QString status() const { return v_.status; }
    QString statusLabel() const { return v_.statusLabel; }
    QColor statusColor() const { return v_.statusColor; }
    QColor priorityColor() const { return v_.priorityColor; }
    QString statusColorName() const { return v_.statusColor.name(QColor::HexArgb); }
    QString priorityColorName() const { return v_.priorityColor.name(QColor::HexArgb); }
    QString priorityLabel() const { return v_.priorityLabel; }
    QString projectUuid() const { return v_.projectUuid; }
    QString projectTitle() const { return v_.projectTitle; }
    QString dueText() const { return v_.dueText; }
    bool overdue() const { return v_.overdue; }
    bool repeats() const { return v_.repeats; }
    QString checklistText() const { return v_.checklistText; }
    int attachmentCount() const { return v_.attachmentCount; }
    bool showTime() const { return v_.showTime; }
    QString timeText() const { return v_.timeText; }
    QString timeTone() const { return v_.timeTone; }
    QString timerGlyph() const { return v_.timerGlyph; }
    bool timerOnThis() const { return v_.timerOnThis; }
    bool showBar() const { return v_.showBar; }
    qreal barValue() const { return v_.barValue; }
    bool overEstimate() const { return v_.overEstimate; }
    QString timerAction() const { return v_.timerAction; }
    qint64 trackedSeconds() const { return v_.tracked; }

    // The tile's values for a task, given its project's title (none: no project), the seconds
    // of its time entries and the timer's state on it.
    struct Values {
        bool exists = false;
        QString title, status, statusLabel, priorityLabel, projectUuid, projectTitle, dueText,
            checklistText, timeText, timeTone, timerGlyph, timerAction;
        QColor statusColor, priorityColor;
        bool done = false, overdue = false, repeats = false, showTime = false, timerOnThis = false,
             showBar = false, overEstimate = false;
        int attachmentCount = 0;
        qreal barValue = 0;
        qint64 tracked = 0;
        bool operator==(const Values&) const = default;
    };
    enum class TimerState { Off, Paused, Running };
    static Values values(const TaskItem& t, const std::optional<QString>& projectTitle,
                         qint64 entrySeconds, TimerState timer, qint64 timerSeconds);

signals:
    void taskUuidChanged();
    void changed();

private:
    void update();
    void followTick(bool on);

    QString taskUuid_;
    Values v_;
    QMetaObject::Connection tick_;
};
