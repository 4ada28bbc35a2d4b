#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

// The route table: every screen by name (`Route.Notes`), the five home tabs included, each with
// its file and title in one table (navigation.cpp). The tabs map to the home shell's tab indexes
// (HomeTab.tab); every other screen is a page for the root navigator, found by the address kept
// there and nowhere else. Screens that have not landed open a placeholder.
class Route : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Screen {
        Dashboard, Projects, Tasks, Finance, More,
        Notes, Clients, Calendar, Reports, Support, Settings, Profile,
        ProjectDetail, ProjectForm,
        Register, Forgot, Verify, TwoFactor,
        SupportThread, InvoiceForm,
    };
    Q_ENUM(Screen)
    static constexpr int kCount = InvoiceForm + 1;

    using QObject::QObject;

    // The home tab showing the route, or -1 for a page. Settings is the "more" tab.
    Q_INVOKABLE static int tabIndex(int route);
    // The tab route at a tab index (0 … 4), or -1.
    Q_INVOKABLE static int tabRoute(int index);
    Q_INVOKABLE static bool isTab(int route) { return tabIndex(route) >= 0; }
    // The screen's QML file, tabs included; empty for an unknown route.
    Q_INVOKABLE static QUrl screenFile(int route);
    // The page's QML file; empty for a tab and for an unknown route.
    Q_INVOKABLE static QUrl address(int route);
    // The translation key of the screen's title; empty for an unknown route.
    Q_INVOKABLE static QString titleKey(int route);
};

// Moving between screens by route: pages are pushed on the root navigator (the window
// registers it: `Nav.navigator: navigator`), tabs are shown in the home shell. A C++ singleton:
// a composite one would have to import this module, as Sheets does, and two of them that
// import it depend on each other.
class Nav : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)

public:
    using QObject::QObject;

    QObject* navigator() const { return navigator_; }
    void setNavigator(QObject* navigator);

    // A page route is pushed (with `route` and the given properties set on the page); a tab
    // route shows its tab over the first page. Returns the pushed page, or null.
    Q_INVOKABLE QObject* open(int route, const QVariantMap& properties = {});
    // Replaces the top page (a step not to come back to).
    Q_INVOKABLE QObject* replace(int route, const QVariantMap& properties = {});
    Q_INVOKABLE void tab(int route);
    Q_INVOKABLE bool isCurrentTab(int route) const;
    // Pages above the first one.
    Q_INVOKABLE int depth() const;
    Q_INVOKABLE void back();
    Q_INVOKABLE void toFirstRoute();

signals:
    void navigatorChanged();

private:
    QObject* call(const char* function, const QJSValueList& args);

    QPointer<QObject> navigator_;
};
