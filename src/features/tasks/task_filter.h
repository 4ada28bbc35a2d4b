#pragma once

#include "models/task_item.h"
#include "utils/date_ranges.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

class Client;
class Project;

enum class TaskPeriod { all, today, thisWeek, thisMonth, thisYear, custom };

// What narrows the tasks screen: a period and a client and project. A value; every change
// builds a new one.
struct TaskFilter {
    TaskPeriod period = TaskPeriod::all;
    std::optional<QDate> customStart;
    std::optional<QDate> customEnd;
    std::optional<QString> projectUuid;
    std::optional<QString> clientUuid;

    // Project uuid -> the project's client uuid (none for a project without a client).
    using ClientOf = QHash<QString, std::optional<QString>>;

    // [start, end) of the period, or none; the current periods are those of today.
    std::optional<DateRange> range() const;
    // The task's due date, else its finish time, else its creation time.
    static QDateTime referenceDate(const TaskItem& t);
    bool matches(const TaskItem& t, const std::optional<DateRange>& range,
                 const ClientOf& clientOf) const;
    // Period other than "all", project and client: one each.
    int activeCount() const;
    static QString periodKey(TaskPeriod p);
    static ClientOf clientLookup(const std::vector<Project>& projects);

    bool operator==(const TaskFilter&) const = default;
};

// The task filter of the run: it outlives the tasks screen and is not stored.
class TaskFilterController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int period READ period WRITE setPeriodIndex NOTIFY changed)
    Q_PROPERTY(QVariant customStart READ customStart NOTIFY changed)
    Q_PROPERTY(QVariant customEnd READ customEnd NOTIFY changed)
    Q_PROPERTY(QVariant projectUuid READ projectUuid NOTIFY changed)
    Q_PROPERTY(QVariant clientUuid READ clientUuid NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY changed)
    // The custom dates' buttons: "from" / "to" until set, then the date.
    Q_PROPERTY(QString customStartLabel READ customStartLabel NOTIFY changed)
    Q_PROPERTY(QString customEndLabel READ customEndLabel NOTIFY changed)

public:
    // No default constructor: QML takes the instance from create(), never builds its own.
    explicit TaskFilterController(QObject* parent) : QObject(parent) {}
    static TaskFilterController* create(QQmlEngine*, QJSEngine*);

    const TaskFilter& value() const { return value_; }

    int period() const { return int(value_.period); }
    QVariant customStart() const;
    QVariant customEnd() const;
    QVariant projectUuid() const;
    QVariant clientUuid() const;
    int activeCount() const { return value_.activeCount(); }
    QString periodLabel() const;
    QString customStartLabel() const;
    QString customEndLabel() const;

    void setPeriod(TaskPeriod p);
    void setPeriodIndex(int p);
    Q_INVOKABLE void setCustomStart(const QDate& date);
    Q_INVOKABLE void setCustomEnd(const QDate& date);
    void setProject(const std::optional<QString>& projectUuid);
    // A client whose projects do not include the filtered project drops that project too.
    void setClient(const std::optional<QString>& clientUuid, const std::vector<Project>& projects);
    // Null or "" for none; the client is set against the projects repository.
    Q_INVOKABLE void setProject(const QVariant& projectUuid);
    Q_INVOKABLE void setClient(const QVariant& clientUuid);
    Q_INVOKABLE void clear();

    // The six periods in order: [{ value, label }].
    Q_INVOKABLE QVariantList periodOptions() const;

signals:
    void changed();

private:
    void set(TaskFilter next);

    TaskFilter value_;
};

// The filter bar's pickers: the clients and the projects it may choose from, and the one
// correction the bar makes after a frame when the filtered client or project went away.
class TaskFilterOptions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY changed)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY changed)
    Q_PROPERTY(QVariant effectiveClient READ effectiveClient NOTIFY changed)
    Q_PROPERTY(QVariant effectiveProject READ effectiveProject NOTIFY changed)

public:
    explicit TaskFilterOptions(QObject* parent = nullptr);

    QVariantList clientOptions() const;
    QVariantList projectOptions() const;
    QVariant effectiveClient() const;
    QVariant effectiveProject() const;

    // The client only while it exists; the project only while it is among the listed ones.
    static std::optional<QString> effectiveClient(const TaskFilter& f,
                                                  const std::vector<Client>& clients);
    static std::optional<QString> effectiveProject(const TaskFilter& f,
                                                   const std::vector<Project>& projects,
                                                   const std::optional<QString>& client);
    // Brings the stored filter in line with the effective values; runs after the frame.
    Q_INVOKABLE void reconcile();

signals:
    void changed();

private:
    void rebuilt();
    bool pending_ = false;
};
