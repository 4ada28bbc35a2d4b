/*
 * Maps route numbers to home tabs, page addresses and title keys, and moves between screens with
 * them. Nav asks Route whether a route is a tab: a tab goes to the home tab controller of the
 * application context, while a page is pushed on the registered navigator by calling its
 * JavaScript methods. Without a navigator, or with an unknown route, a move does nothing and the
 * calls that return a page give null. Tab moves need the context to exist, since they go through
 * app().
 */
#include "navigation.h"

#include "app_context.h"
#include "nav/home_nav.h"

#include <QJSEngine>

int Route::tabIndex(int route) {
    switch (route) {
        case Dashboard: return HomeTabController::kDashboard;
        case Projects: return HomeTabController::kProjects;
        case Tasks: return HomeTabController::kTasks;
        case Finance: return HomeTabController::kFinance;
        case More:
        // Settings shares the index of More, so isTab(Settings) is true and opening it shows that
        // tab instead of pushing a page.
        case Settings: return HomeTabController::kMore;
        default: return -1;
    }
}

int Route::tabRoute(int index) {
    // Entries must stand in the order of HomeTabController's indexes, and there must be at least
    // kCount of them. This is not a full inverse of tabIndex(): Settings gives kMore, which comes
    // back as More.
    static constexpr Screen kTabs[] = {Dashboard, Projects, Tasks, Finance, More};
    return index >= 0 && index < HomeTabController::kCount ? kTabs[index] : -1;
}

QUrl Route::address(int route) {
    const auto page = [](const char* file) {
        return QUrl(QStringLiteral("qrc:/Zelvant/") + QLatin1String(file));
    };
    // A new page needs a case here and one in titleKey(). Without an address, open() and replace()
    // refuse it.
    switch (route) {
        case Notes: return page("features/notes/NotesScreen.qml");
        case Profile: return page("features/settings/ProfileScreen.qml");
        case ProjectDetail: return page("features/projects/ProjectDetailScreen.qml");
        case ProjectForm: return page("features/projects/ProjectFormScreen.qml");
        case Register: return page("features/auth/RegisterScreen.qml");
        case Forgot: return page("features/auth/ForgotScreen.qml");
        case Verify: return page("features/auth/VerifyScreen.qml");
        case TwoFactor: return page("features/auth/TwoFactorScreen.qml");
        case Reports: return page("features/reports/ReportsScreen.qml");
        case Support: return page("features/support/TicketsScreen.qml");
        case SupportThread: return page("features/support/TicketThreadScreen.qml");
        case Clients: return page("features/clients/ClientsScreen.qml");
        case InvoiceForm: return page("features/invoices/InvoiceFormScreen.qml");
        case Calendar: return page("features/calendar/CalendarScreen.qml");
        default: return {};
    }
}

QString Route::titleKey(int route) {
    switch (route) {
        case Dashboard: return QStringLiteral("nav.dashboard");
        case Projects: return QStringLiteral("nav.projects");
        case Tasks: return QStringLiteral("nav.tasks");
        case Finance: return QStringLiteral("nav.finance");
        case More: return QStringLiteral("nav.more");
        case Settings: return QStringLiteral("settings.title");
        case Notes: return QStringLiteral("notes.title");
        case Profile: return QStringLiteral("settings.edit_profile");
        case ProjectDetail: return QStringLiteral("projects.detail_title");
        case ProjectForm: return QStringLiteral("projects.edit");
        case Clients: return QStringLiteral("clients.title");
        case InvoiceForm: return QStringLiteral("finance.invoice_edit");
        case Calendar: return QStringLiteral("calendar.title");
        case Reports: return QStringLiteral("reports.title");
        case Support:
        case SupportThread: return QStringLiteral("support.title");
        case Register: return QStringLiteral("auth.register");
        case Forgot: return QStringLiteral("auth.reset_title");
        case Verify: return QStringLiteral("auth.verify_title");
        case TwoFactor: return QStringLiteral("auth.two_factor_title");
        default: return {};
    }
}

void Nav::setNavigator(QObject* navigator) {
    if (navigator_ == navigator) return;
    // The QPointer turns null by itself when the navigator is destroyed, without navigatorChanged;
    // the methods below then act as if none were set.
    navigator_ = navigator;
    emit navigatorChanged();
}

// StackView's push/replace/pop take JavaScript arguments: they are called as JavaScript.
QObject* Nav::call(const char* function, const QJSValueList& args) {
    // qjsEngine() gives null for an object that no QML engine knows, and then nothing can be
    // called.
    QJSEngine* js = navigator_ ? qjsEngine(navigator_) : nullptr;
    if (!js) return nullptr;
    QJSValue view = js->newQObject(navigator_);
    // callWithInstance() makes the navigator the JavaScript "this", which the StackView method
    // needs to act on that view.
    const QJSValue result = view.property(QLatin1String(function)).callWithInstance(view, args);
    // A result that is not a QObject, such as the error from a failed call, becomes null.
    return result.toQObject();
}

QObject* Nav::open(int route, const QVariantMap& properties) {
    if (Route::isTab(route)) {
        // The tab is switched before the pages above are popped, so the right tab is already set
        // when the first page shows again.
        tab(route);
        toFirstRoute();
        return nullptr;
    }
    const QUrl address = Route::address(route);
    QJSEngine* js = navigator_ ? qjsEngine(navigator_) : nullptr;
    if (address.isEmpty() || !js) return nullptr;
    QVariantMap props = properties;
    // Inserted after copying the caller's map, so a "route" given there is overwritten and the
    // page gets the number it was opened by.
    props.insert(QStringLiteral("route"), route);
    return call("push", {QJSValue(address.toString()), js->toScriptValue(props)});
}

QObject* Nav::replace(int route, const QVariantMap& properties) {
    // Unlike open(), there is no branch for tabs: their address is empty, so replacing with a tab
    // route returns null and leaves the stack alone.
    const QUrl address = Route::address(route);
    QJSEngine* js = navigator_ ? qjsEngine(navigator_) : nullptr;
    if (address.isEmpty() || !js) return nullptr;
    QVariantMap props = properties;
    props.insert(QStringLiteral("route"), route);
    return call("replace", {QJSValue(address.toString()), js->toScriptValue(props)});
}

void Nav::tab(int route) {
    const int index = Route::tabIndex(route);
    // Pages lying above the home shell stay in place; open() is the call that also removes them.
    if (index >= 0) app().homeTab().setTab(index);
}

bool Nav::isCurrentTab(int route) const {
    const int index = Route::tabIndex(route);
    // Pages on top are not considered, so this can be true while the tab is covered. With the
    // kMore tab showing, both More and Settings give true.
    return index >= 0 && app().homeTab().tab() == index;
}

int Nav::depth() const {
    // StackView counts its first item, so a view depth of 3 gives 2 pages above it. An empty view
    // would give -1, which qMax raises to 0.
    return navigator_ ? qMax(0, navigator_->property("depth").toInt() - 1) : 0;
}

void Nav::back() {
    // The guard keeps the first page: at depth 0 there is nothing to go back to.
    if (depth() > 0) call("pop", {});
}

void Nav::toFirstRoute() {
    // StackView's pop(null) unwinds to the first item in one call, however many pages are above
    // it.
    if (depth() > 0) call("pop", {QJSValue(QJSValue::NullValue)});
}
