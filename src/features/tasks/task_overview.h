#pragma once

#include "models/task_item.h"
#include "models/time_entry.h"

#include <QMetaObject>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>
#include <vector>

// The read-only overview of a task as the task form holds it (saved or not): its pills, facts,
// note, checklist, latest time sessions and attachments, display-ready. The form sets the
// fields it edits; the rest follows the project, the time entries and the timer, live.
class TaskOverview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uuid MEMBER uuid_ NOTIFY inputChanged)
    Q_PROPERTY(QString title MEMBER title_ NOTIFY inputChanged)
    Q_PROPERTY(QString projectUuid MEMBER projectUuid_ NOTIFY inputChanged)
    Q_PROPERTY(QString priority MEMBER priority_ NOTIFY inputChanged)
    Q_PROPERTY(QString status MEMBER status_ NOTIFY inputChanged)
    Q_PROPERTY(QVariant dueAt MEMBER dueAt_ NOTIFY inputChanged)
    Q_PROPERTY(int estimateMinutes MEMBER estimateMinutes_ NOTIFY inputChanged)
    Q_PROPERTY(QString repeat MEMBER repeat_ NOTIFY inputChanged)
    Q_PROPERTY(QString note MEMBER note_ NOTIFY inputChanged)
    // [{ t, d }] as stored.
    Q_PROPERTY(QVariantList checklist MEMBER checklist_ NOTIFY inputChanged)
    // [{ uuid, name, mime, size }] as stored.
    Q_PROPERTY(QVariantList attachments MEMBER attachments_ NOTIFY inputChanged)

    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    // [{ label, color }]; an empty colour is the theme's primary.
    Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)
    // [{ glyph, label, value, tone }]; tone "overdue" or "".
    Q_PROPERTY(QVariantList facts READ facts NOTIFY changed)
    Q_PROPERTY(QString checklistLabel READ checklistLabel NOTIFY changed)
    Q_PROPERTY(QString sessionsLabel READ sessionsLabel NOTIFY changed)
    // [{ date, note, hasNote, duration }], the 8 newest.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY changed)

public:
    static constexpr int kSessions = 8;

    explicit TaskOverview(QObject* parent = nullptr);

    struct Fact {
        QString glyph, labelKey, value;
        bool overdue = false;
    };
    struct Session {
        QString date, note, duration;
    };
    struct Contents {
        QString title;
        QList<std::pair<QString, QColor>> pills;  // invalid colour: the primary
        QList<Fact> facts;
        QString checklistLabel;
        QString sessionsLabel;
        QList<Session> sessions;
    };
    // For a draft, its project's title (none: no project), its time entries and the running
    // timer's seconds on it.
    static Contents build(const TaskItem& draft, const std::optional<QString>& projectTitle,
                          const std::vector<TimeEntry>& entries, qint64 timerSeconds);

    QString titleText() const { return c_.title; }
    QVariantList pills() const;
    QVariantList facts() const;
    QString checklistLabel() const { return c_.checklistLabel; }
    QString sessionsLabel() const { return c_.sessionsLabel; }
    QVariantList sessions() const;

signals:
    void inputChanged();
    void changed();

private:
    void update();

    QString uuid_, title_, projectUuid_, priority_, status_, repeat_, note_;
    QVariant dueAt_;
    int estimateMinutes_ = 0;
    QVariantList checklist_, attachments_;
    Contents c_;
    QMetaObject::Connection tick_;
};
