#pragma once

#include "models/client.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "models/task_item.h"
#include "models/time_entry.h"
#include "record_list_model.h"

#include <QDate>
#include <QHash>
#include <QQmlEngine>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

// The projects tab: every project as a card, searched over six texts, narrowed by status and
// client, open ones before finished ones by due date. The rows are the lines of the page: one or
// two cards side by side (two from 680 pixels of width on), and, while nothing narrows the list,
// the finished projects' header with the finished cards under it once expanded.
class ProjectsModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    // A status name, or null for all.
    Q_PROPERTY(QVariant statusFilter READ statusFilter WRITE setStatusFilter NOTIFY filtersChanged)
    // A client uuid, or null for all. A client that goes away clears it.
    Q_PROPERTY(QVariant clientFilter READ clientFilter WRITE setClientFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool filtering READ filtering NOTIFY filtersChanged)
    Q_PROPERTY(bool finishedExpanded READ finishedExpanded WRITE setFinishedExpanded NOTIFY
                   finishedExpandedChanged)
    // The width the cards share; it decides the number of columns.
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY
                   availableWidthChanged)
    Q_PROPERTY(int columns READ columns NOTIFY availableWidthChanged)
    Q_PROPERTY(int finishedCount READ finishedCount NOTIFY contentChanged)
    // [{ value, label, subtitle }]: "all" (null) first, then the six statuses / every client.
    Q_PROPERTY(QVariantList statusOptions READ statusOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY optionsChanged)
    Q_PROPERTY(QString headerKey READ headerKey CONSTANT)

public:
    enum Role {
        KindRole = FirstRecordRole,  // "cards" or "finishedHeader"
        CardsRole,                   // one or two card maps (see cardMap)
        HeaderTextRole,              // the finished header's text, with its count
        ExpandedRole,                // the finished header's state
    };
    Q_ENUM(Role)

    static constexpr qreal kTwoColumnWidth = 680;
    static const QString kHeaderKey;  // the finished header row's key

    // What a card shows of the project's tasks, time and payments.
    struct Stats {
        int done = 0;
        int total = 0;
        qint64 billableSeconds = 0;
        qint64 received = 0;           // every payment of the project
        qint64 receivedThisMonth = 0;  // payments dated in the current Jalali month
    };
    enum class Tone { None, Muted, Soon, Overdue };
    struct Deadline {
        QString text;
        Tone tone = Tone::None;
    };

    explicit ProjectsModel(QObject* parent = nullptr);

    QVariant statusFilter() const;
    void setStatusFilter(const QVariant& status);
    QVariant clientFilter() const;
    void setClientFilter(const QVariant& clientUuid);
    bool filtering() const;
    bool finishedExpanded() const { return finishedExpanded_; }
    void setFinishedExpanded(bool expanded);
    qreal availableWidth() const { return availableWidth_; }
    void setAvailableWidth(qreal width);
    int columns() const { return columnsFor(availableWidth_); }
    int finishedCount() const { return finishedCount_; }
    QVariantList statusOptions() const;
    QVariantList clientOptions() const;
    QString headerKey() const { return kHeaderKey; }

    // Search text, status and client filter, all at once.
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void toggleFinished() { setFinishedExpanded(!finishedExpanded_); }

    static int columnsFor(qreal width) { return width >= kTwoColumnWidth ? 2 : 1; }
    // Open before finished; then by due date, an undated project counting as 1 January 2100.
    static std::vector<Project> ordered(std::vector<Project> projects);
    // Per project uuid.
    static QHash<QString, Stats> statsOf(const std::vector<TaskItem>& tasks,
                                         const std::vector<TimeEntry>& entries,
                                         const std::vector<PaymentRecord>& payments,
                                         const QDateTime& monthStart, const QDateTime& monthEnd);
    // Contract and received amounts by budget type.
    static qint64 contract(const Project& p, const Stats& s);
    static qint64 received(const Project& p, const Stats& s);
    // Days to the due date from `today` (whole days, truncated toward zero) as the card's text;
    // none for an undated or finished project.
    static Deadline deadline(const Project& p, const QDate& today);
    // The card's values: uuid, title, status, statusLabel, statusColor, progress, percentText,
    // hasTasks, clientName, tasksText, deadlineText, deadlineTone, moneyText.
    static QVariantMap cardMap(const Project& p, const Stats& s, const Client* client,
                               const QDate& today);

signals:
    void filtersChanged();
    void finishedExpandedChanged();
    void availableWidthChanged();
    void optionsChanged();

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    void pruneClientFilter();
    const QHash<QString, Stats>& stats() const;

    std::optional<ProjectStatus> statusFilter_;
    std::optional<QString> clientFilter_;
    bool finishedExpanded_ = false;
    qreal availableWidth_ = 0;
    mutable int finishedCount_ = 0;

    // The figures change only with tasks, time or payments (or the month), not with a keystroke.
    struct StatsCache {
        std::shared_ptr<const void> tasks, entries, payments;
        QDateTime monthStart;
        QHash<QString, Stats> stats;
    };
    mutable StatsCache cache_;
    mutable quint64 statsGeneration_ = 0;

    // Per project, the six texts joined for the search and the card's values; kept while the
    // projects, clients, figures, day and language stay the same, so a keystroke only matches.
    struct CardCache {
        std::shared_ptr<const void> projects, clients;
        quint64 statsGeneration = 0;
        QDate today;
        QString language;
        QHash<QString, QString> haystacks;
        QHash<QString, QVariantMap> cards;
    };
    mutable CardCache cards_;
};
