/*
 * Keeps the small pieces of navigation state that screens bind to, and moves between tabs by
 * setting them. Setters return early when nothing would change, so bound views are not woken for
 * nothing.
 */
#include "nav/home_nav.h"

void HomeTabController::setTab(int tab) {
    if (tab < 0 || tab >= kCount || tab == tab_) return;
    tab_ = tab;
    emit changed();
}

int SearchFocusRequest::request() {
    // Signals on every call, unlike the setters, so asking twice in a row focuses twice.
    ++counter_;
    emit changed();
    return counter_;
}

void TasksViewController::setView(TasksView view) {
    if (view == view_) return;
    view_ = view;
    emit changed();
}

void FinanceTabRequest::set(std::optional<int> value) {
    if (value == value_) return;
    value_ = value;
    emit changed();
}

int FinanceTabRequest::take() {
    // Read before clear(), which goes through set() and so signals only if a request was waiting.
    const int v = value_.value_or(-1);
    clear();
    return v;
}

HomeNav::HomeNav(HomeTabController& tab, TasksViewController& tasksView, FinanceTabRequest& finance,
                 QObject* parent)
    : QObject(parent), tab_(tab), tasksView_(tasksView), finance_(finance) {}

void HomeNav::toProjects() {
    tab_.setTab(HomeTabController::kProjects);
}

void HomeNav::toTasks() {
    // Set before the tab, so whoever reacts to the tab change already finds the today view.
    tasksView_.setView(TasksViewController::Today);
    tab_.setTab(HomeTabController::kTasks);
}

void HomeNav::toFinance(int subTab) {
    finance_.set(subTab);
    tab_.setTab(HomeTabController::kFinance);
}
