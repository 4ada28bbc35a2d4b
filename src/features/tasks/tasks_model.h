#pragma once

#include "models/task_item.h"
#include "repos/record_list.h"
#include "record_list_model.h"
#include "task_export.h"
#include "task_filter.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QDateTime>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>

#include <memory>
#include <vector>

// The tasks tab: every task searched over six texts and narrowed by the task filter, shown in
// the view chosen (today's five sections, or the stats card with the open tasks and the done
// ones), or as one board column when `boardStatus` is set. Rows are "stats", "header" or
// "task"; a task row carries only the task's uuid (the tile reads the rest).
class TasksModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    // TasksView values: 0 today, 1 board, 2 all.
    Q_PROPERTY(int view READ view WRITE setView NOTIFY viewChanged)
    // A status name for one board column, or "" for the view's list.
    Q_PROPERTY(QString boardStatus READ boardStatus WRITE setBoardStatus NOTIFY viewChanged)
    // The search hides every task.
    Q_PROPERTY(bool searchNoMatch READ searchNoMatch NOTIFY contentChanged)
    // The search keeps some, but the filter (or, in the today view, the sections) none.
    Q_PROPERTY(bool filterNoMatch READ filterNoMatch NOTIFY contentChanged)
    // Tasks that pass the search and the filter.
    Q_PROPERTY(int shownCount READ shownCount NOTIFY contentChanged)

public:
    enum Role { KindRole = FirstRecordRole, HeaderTextRole, PillsRole };
    Q_ENUM(Role)
    enum View { Today = 0, Board = 1, All = 2 };

    static constexpr int kUpcomingLimit = 10;

    struct TodaySections {
        std::vector<const TaskItem*> overdue, today, upcoming, noDate, doneToday;
        bool empty() const;
    };
    struct AllSections {
        std::vector<const TaskItem*> open, done;
    };
    struct Pill {
        QString label;  // "label: count"
        QColor color;
        bool operator==(const Pill&) const = default;
    };

    explicit TasksModel(QObject* parent = nullptr);

    int view() const { return view_; }
    void setView(int view);
    QString boardStatus() const;
    void setBoardStatus(const QString& status);
    bool searchNoMatch() const { return searchNoMatch_; }
    bool filterNoMatch() const { return filterNoMatch_; }
    int shownCount() const { return shownCount_; }

    // "pdf" or "csv", with the done choice (0 all, 1 open, 2 done): the tasks shown now.
    Q_INVOKABLE void exportAs(QQuickItem* context, const QString& format, int doneChoice);
    // The export's contents for the tasks shown now.
    TaskExport::Contents exportContents(TaskDoneChoice choice) const;

    // The tasks the search keeps, in list order.
    static std::vector<const TaskItem*> searched(const std::vector<TaskItem>& tasks,
                                                 const QString& searchText);
    // The texts a task is found by: title, note, project title, status and priority labels,
    // checklist texts.
    static QStringList searchFields(const TaskItem& t, const QString& projectTitle);
    static std::vector<const TaskItem*> filtered(const std::vector<const TaskItem*>& tasks,
                                                 const TaskFilter& filter,
                                                 const std::vector<class Project>& projects);
    static TodaySections todaySections(const std::vector<const TaskItem*>& tasks,
                                       const QDateTime& now);
    static AllSections allSections(const std::vector<const TaskItem*>& tasks);
    static std::vector<const TaskItem*> column(const std::vector<const TaskItem*>& tasks,
                                               TaskStatus status);
    static QList<Pill> stats(const std::vector<const TaskItem*>& tasks, const QColor& primary);

    // The tasks that pass the search and the filter now, in list order.
    std::vector<const TaskItem*> shown() const;

signals:
    void viewChanged();

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    // The tasks the search keeps, in list order (the search texts are cached).
    std::vector<const TaskItem*> found(const RecordListPtr<TaskItem>& tasks) const;
    QCoro::Task<void> exportPdf(QQuickItem* context, TaskExport::Contents contents);

    int view_ = Today;
    std::optional<TaskStatus> boardStatus_;
    mutable bool searchNoMatch_ = false;
    mutable bool filterNoMatch_ = false;
    mutable int shownCount_ = 0;
};
