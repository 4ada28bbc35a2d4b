/*
 * Turns a route number into a screen: Route looks it up in one static table, and Nav acts on the
 * answer. A tab route goes to the home tab controller, which needs the application context; a page
 * route becomes a JavaScript call on the registered navigator. With no navigator or an unknown
 * route, the calls do nothing and return null.
 */
#include "navigation.h"

#include "app_context.h"
#include "nav/home_nav.h"

#include <QJSEngine>

namespace {

// One row per screen: its route, its home tab (-1 for a page pushed on the navigator), its
// QML file and its title's translation key. The only place that knows a screen's file.
struct RouteEntry {
    Route::Screen route;
    int tab;
    const char* file;
    const char* titleKey;
};

// Row order matters where two routes share a tab: tabRoute() takes the first match. A screen
// without a row counts as unknown, with tab -1 and an empty file and title.
constexpr RouteEntry kRoutes[] = {
    {Route::Dashboard, HomeTabController::kDashboard, "features/dashboard/DashboardScreen.qml",
     "nav.dashboard"},
    {Route::Projects, HomeTabController::kProjects, "features/projects/ProjectsScreen.qml",
     "nav.projects"},
    {Route::Tasks, HomeTabController::kTasks, "features/tasks/TasksScreen.qml", "nav.tasks"},
    {Route::Finance, HomeTabController::kFinance, "features/finance/FinanceScreen.qml",
     "nav.finance"},
    {Route::More, HomeTabController::kMore, "features/settings/SettingsScreen.qml", "nav.more"},
    // The settings are the "more" tab's screen.
    {Route::Settings, HomeTabController::kMore, "features/settings/SettingsScreen.qml",
     "settings.title"},
    {Route::Notes, -1, "features/notes/NotesScreen.qml", "notes.title"},
    {Route::Clients, -1, "features/clients/ClientsScreen.qml", "clients.title"},
    {Route::Calendar, -1, "features/calendar/CalendarScreen.qml", "calendar.title"},
    {Route::Reports, -1, "features/reports/ReportsScreen.qml", "reports.title"},
    {Route::Support, -1, "features/support/TicketsScreen.qml", "support.title"},
    {Route::Profile, -1, "features/settings/ProfileScreen.qml", "settings.edit_profile"},
    {Route::ProjectDetail, -1, "features/projects/ProjectDetailScreen.qml",
     "projects.detail_title"},
    {Route::ProjectForm, -1, "features/projects/ProjectFormScreen.qml", "projects.edit"},
    {Route::Register, -1, "features/auth/RegisterScreen.qml", "auth.register"},
    {Route::Forgot, -1, "features/auth/ForgotScreen.qml", "auth.reset_title"},
    {Route::Verify, -1, "features/auth/VerifyScreen.qml", "auth.verify_title"},
    {Route::TwoFactor, -1, "features/auth/TwoFactorScreen.qml", "auth.two_factor_title"},
    {Route::SupportThread, -1, "features/support/TicketThreadScreen.qml", "support.title"},
    {Route::InvoiceForm, -1, "features/invoices/InvoiceFormScreen.qml", "finance.invoice_edit"},
};

const RouteEntry* entry(int route) {
    for (const RouteEntry& e : kRoutes)
        if (e.route == route) return &e;
    return nullptr;
}

}  // namespace

int Route::tabIndex(int route) {
    const RouteEntry* e = entry(route);
    return e ? e->tab : -1;
}

// Not the exact inverse of tabIndex(): Settings gives kMore, but kMore gives More back. The test
// for tab >= 0 keeps an index of -1 from matching Notes, the first page row.
int Route::tabRoute(int index) {
    // The first row of each tab is its route (More before Settings).
    for (const RouteEntry& e : kRoutes)
        if (e.tab >= 0 && e.tab == index) return e.route;
    return -1;
}

QUrl Route::screenFile(int route) {
    const RouteEntry* e = entry(route);
    return e ? QUrl(QStringLiteral("qrc:/Zelvant/") + QLatin1String(e->file)) : QUrl();
}

// Empty for a tab, which is how replace() comes to refuse tab routes.
QUrl Route::address(int route) {
    return isTab(route) ? QUrl() : screenFile(route);
}

QString Route::titleKey(int route) {
    const RouteEntry* e = entry(route);
    return e ? QString::fromLatin1(e->titleKey) : QString();
}

void Nav::setNavigator(QObject* navigator) {
    if (navigator_ == navigator) return;
    navigator_ = navigator;
    emit navigatorChanged();
}

// StackView's push/replace/pop take JavaScript arguments: they are called as JavaScript.
QObject* Nav::call(const char* function, const QJSValueList& args) {
    QJSEngine* js = navigator_ ? qjsEngine(navigator_) : nullptr;
    if (!js) return nullptr;
    // The function is looked up on the wrapped navigator and called with that wrapper as its
    // `this`, as a method call in QML would be.
    QJSValue view = js->newQObject(navigator_);
    const QJSValue result = view.property(QLatin1String(function)).callWithInstance(view, args);
    return result.toQObject();
}

QObject* Nav::open(int route, const QVariantMap& properties) {
    if (Route::isTab(route)) {
        // The tab is switched before the pages above it are popped, so the home shell already
        // shows the right one when it is uncovered.
        tab(route);
        toFirstRoute();
        return nullptr;
    }
    const QUrl address = Route::address(route);
    QJSEngine* js = navigator_ ? qjsEngine(navigator_) : nullptr;
    if (address.isEmpty() || !js) return nullptr;
    QVariantMap props = properties;
    // Inserted last, so the page's own route wins over a "route" the caller passed.
    props.insert(QStringLiteral("route"), route);
    return call("push", {QJSValue(address.toString()), js->toScriptValue(props)});
}

QObject* Nav::replace(int route, const QVariantMap& properties) {
    const QUrl address = Route::address(route);
    QJSEngine* js = navigator_ ? qjsEngine(navigator_) : nullptr;
    if (address.isEmpty() || !js) return nullptr;
    QVariantMap props = properties;
    props.insert(QStringLiteral("route"), route);
    return call("replace", {QJSValue(address.toString()), js->toScriptValue(props)});
}

void Nav::tab(int route) {
    const int index = Route::tabIndex(route);
    if (index >= 0) app().homeTab().setTab(index);
}

// Looks at the selected tab only, so it stays true while pages cover the home shell, and More and
// Settings give the same answer.
bool Nav::isCurrentTab(int route) const {
    const int index = Route::tabIndex(route);
    return index >= 0 && app().homeTab().tab() == index;
}

// StackView counts its first page too: a depth of 3 means 2 pages above it, and an empty stack's 0
// - 1 is raised to 0.
int Nav::depth() const {
    return navigator_ ? qMax(0, navigator_->property("depth").toInt() - 1) : 0;
}

void Nav::back() {
    if (depth() > 0) call("pop", {});
}

// pop(null) unwinds to the first page in one call, where back()'s pop without arguments removes a
// single page.
void Nav::toFirstRoute() {
    if (depth() > 0) call("pop", {QJSValue(QJSValue::NullValue)});
}
