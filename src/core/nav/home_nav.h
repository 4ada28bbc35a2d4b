#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

// The visible tab of the home shell (0 dashboard … 4 more). Lives for the run, not stored.
class HomeTabController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY changed)

public:
    static constexpr int kDashboard = 0;
    static constexpr int kProjects = 1;
    static constexpr int kTasks = 2;
    static constexpr int kFinance = 3;
    static constexpr int kMore = 4;
    static constexpr int kCount = 5;

    using QObject::QObject;
    int tab() const { return tab_; }
    void setTab(int tab);  // out-of-range indexes are ignored

signals:
    void changed();

private:
    int tab_ = kDashboard;
};

// Each increment asks the visible list screen to focus its search field.
class SearchFocusRequest : public QObject {
    Q_OBJECT
    Q_PROPERTY(int counter READ counter NOTIFY changed)

public:
    using QObject::QObject;
    int counter() const { return counter_; }
    Q_INVOKABLE int request();

signals:
    void changed();

private:
    int counter_ = 0;
};

// The view of the tasks tab.
class TasksViewController : public QObject {
    Q_OBJECT
    Q_PROPERTY(TasksView view READ view WRITE setView NOTIFY changed)

public:
    enum TasksView { Today, Board, All };
    Q_ENUM(TasksView)

    using QObject::QObject;
    TasksView view() const { return view_; }
    void setView(TasksView view);

signals:
    void changed();

private:
    TasksView view_ = Today;
};

// A finance sub-tab the finance screen should open; it reads and clears it.
class FinanceTabRequest : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ valueVariant NOTIFY changed)  // null when none

public:
    using QObject::QObject;
    std::optional<int> value() const { return value_; }
    QVariant valueVariant() const { return value_ ? QVariant(*value_) : QVariant(); }
    void set(std::optional<int> value);
    Q_INVOKABLE void clear() { set(std::nullopt); }
    // The request, cleared in the same step; -1 when there is none.
    Q_INVOKABLE int take();

signals:
    void changed();

private:
    std::optional<int> value_;
};

// Moves between tabs from any screen.
class HomeNav : public QObject {
    Q_OBJECT

public:
    HomeNav(HomeTabController& tab, TasksViewController& tasksView, FinanceTabRequest& finance,
            QObject* parent = nullptr);

    Q_INVOKABLE void toProjects();
    // The tasks tab on today's view.
    Q_INVOKABLE void toTasks();
    Q_INVOKABLE void toFinance(int subTab);

private:
    HomeTabController& tab_;
    TasksViewController& tasksView_;
    FinanceTabRequest& finance_;
};
