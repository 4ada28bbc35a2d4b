#pragma once

#include "dashboard_rules.h"
#include "repos/repositories.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantList>

// The dashboard's texts and lists, display-ready, recomputed whenever a record, the session,
// the sync state or the language changes, and each minute (the greeting and "today" move on).
class DashboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString syncText READ syncText NOTIFY changed)
    Q_PROPERTY(bool syncPending READ syncPending NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(QString pendingBadge READ pendingBadge NOTIFY changed)

    Q_PROPERTY(QString dueTodayText READ dueTodayText NOTIFY changed)
    Q_PROPERTY(QString overdueText READ overdueText NOTIFY changed)
    Q_PROPERTY(QString activeProjectsText READ activeProjectsText NOTIFY changed)
    Q_PROPERTY(QString unpaidText READ unpaidText NOTIFY changed)

    Q_PROPERTY(QString incomeText READ incomeText NOTIFY changed)
    Q_PROPERTY(QString weekText READ weekText NOTIFY changed)
    Q_PROPERTY(QString todayText READ todayText NOTIFY changed)

    // [{ uuid, title, subtitle }]
    Q_PROPERTY(QVariantList retainerRows READ retainerRows NOTIFY changed)
    // [{ key, kind, glyph, title, date, overdue, projectUuid, invoiceUuid }]
    Q_PROPERTY(QVariantList deadlineRows READ deadlineRows NOTIFY changed)

public:
    explicit DashboardModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit DashboardModel(Repositories& repos, QObject* parent = nullptr);

    QString greeting() const { return greeting_; }
    QString syncText() const { return syncLine_.text; }
    bool syncPending() const { return syncLine_.pending; }
    bool syncing() const;
    int pendingCount() const;
    QString pendingBadge() const;

    QString dueTodayText() const;
    QString overdueText() const;
    QString activeProjectsText() const;
    QString unpaidText() const;
    QString incomeText() const;
    QString weekText() const;
    QString todayText() const;

    QVariantList retainerRows() const { return retainerRows_; }
    QVariantList deadlineRows() const { return deadlineRows_; }

    const DashboardCounts& counts() const { return counts_; }
    const std::vector<DeadlineItem>& deadlines() const { return deadlines_; }

    // Starts a sync; `syncFinished` follows with its result.
    Q_INVOKABLE void sync();
    // Whether a row's record is still there, so a tap on a stale row does nothing.
    Q_INVOKABLE bool projectExists(const QString& uuid) const;
    Q_INVOKABLE bool invoiceExists(const QString& uuid) const;

    Q_INVOKABLE void refresh();

signals:
    void changed();
    void syncFinished(bool ok);

private:
    Repositories& repos_;
    QCoro::Task<void> runSync();

    QTimer minute_;
    QString greeting_;
    SyncLine syncLine_;
    DashboardCounts counts_;
    qint64 income_ = 0;
    qint64 week_ = 0;
    qint64 today_ = 0;
    QVariantList retainerRows_;
    QVariantList deadlineRows_;
    std::vector<DeadlineItem> deadlines_;
};
