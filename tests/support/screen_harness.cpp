/*
 * Starts the program or a single QML window for a screen test, then finds items by objectName and
 * drives them with simulated input. startSignedIn and startDemo build on startRoot, which fills
 * startup_, while load fills engine_; window() and engine() hide which of the two is in use, and
 * the lookups and input go through window(). Waiting is mostly done with QTest::qWaitFor, which
 * keeps handling events while it polls, so items can appear, move or vanish during a wait. One of
 * the start methods or load has to succeed before input is sent.
 */
#include "screen_harness.h"

#include "api/api_client.h"
#include "app_context.h"
#include "nav/home_shell.h"
#include "session/session_controller.h"
#include "startup.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "ui/controls/snack_host.h"
#include "ui_context.h"
#include "utils/localization.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPointer>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace uitest {

// A null item gives an empty rectangle, so a caller can compare or print the result without a
// check of its own.
QRectF sceneRect(const QQuickItem* item) {
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

// For example, a rectangle at (10, 20) sized 100 by 50 reads "(10..110 × 20..70)": edges, not
// sizes.
QString describe(const QRectF& r) {
    return QStringLiteral("(%1..%2 × %3..%4)").arg(r.left()).arg(r.right()).arg(r.top()).arg(r.bottom());
}

const QUrl ScreenHarness::kHarnessUrl(QStringLiteral("qrc:/uitest/ScreenHarness.qml"));

void ScreenHarness::setUpTestCase(std::initializer_list<const char*> alsoCategories) {
    // Test mode comes first so that later path lookups avoid the user's real folders, and the
    // style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();
    collectQmlProblems(alsoCategories);
}

namespace {
// Screen tests run with every animation of the program at zero length (Theme.motion), so they
// wait for states, not for motion.
void stillMotion(QQmlEngine* engine) {
    if (!engine) return;
    QQmlComponent still(engine);
    still.setData("import QtQuick\nimport Zelvant\nQtObject { Component.onCompleted: Theme.motion = 0 }",
                  QUrl(QStringLiteral("qrc:/uitest/StillMotion.qml")));
    // onCompleted runs inside create(), so the object has done its work and can go at once; if the
    // component does not compile, create() gives null and the delete does nothing.
    delete still.create();
}
}  // namespace

ScreenHarness::ScreenHarness() = default;

ScreenHarness::~ScreenHarness() {
    // A sync still awaiting the network must not outlive the controllers it uses.
    if (AppContext::instance() && !QTest::qWaitFor([] { return !app().sync().syncing(); }, 15000))
        qWarning("a sync was still running when the screen test ended");
    if (AppContext::instance()) ui().snackHost().dismiss();
    // The QML goes before the application context because its items may still use the services
    // held there.
    engine_.reset();
    startup_.reset();
    AppContext::destroy();
    // deleteLater() only queues an event; delivering those events here keeps the deletions from
    // running in the middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ScreenHarness::startRoot(TempStore& store) {
    auto secure = store.secure();
    // The lambda captures by value because startup_ outlives this function, and a reference to the
    // local would dangle.
    startup_ = std::make_unique<Startup>(
        Startup::Options{store.documentsDir(), [secure] { return secure; }});
    startup_->run();
    // engine() may be null after a failed start; stillMotion accepts that, and the return below
    // reports the failure.
    stillMotion(engine());
    return !startup_->failed() && startup_->window() &&
           QTest::qWaitForWindowExposed(startup_->window());
}

bool ScreenHarness::startSignedIn(TempStore& store, const QString& language, QSize size,
                                  const nlohmann::ordered_json& answer) {
    Localization::instance().setLanguage(language);
    if (!startRoot(store)) return false;
    Localization::instance().setLanguage(language);  // start-up reads the remembered one
    // Replaced after startRoot has made the context and before storeAuth signs in, so the home
    // shell already finds the empty steps when it appears.
    auto& hooks = app().homeShell().hooks();
    hooks.sync = [] {};
    hooks.refreshProfile = [] {};
    hooks.forgottenTimerCheck = [] {};
    hooks.materialiseLedger = [] {};
    hooks.maybeAskForReminders = [] {};
    window()->resize(size);
    if (!QTest::qWaitForWindowExposed(window())) return false;
    // The content item may follow the window's resize later; without this wait a test could
    // measure the layout at its old width.
    if (!QTest::qWaitFor([&] { return window()->contentItem()->width() == qreal(size.width()); }))
        return false;
    await(app().session().storeAuth(answer.is_null() ? signedInAnswer() : answer));
    if (!QTest::qWaitFor([&] { return find(QStringLiteral("homeShell")) != nullptr; })) return false;
    // The signed-in profile brings its own language; the test's one wins.
    Localization::instance().setLanguage(language);
    return true;
}

bool ScreenHarness::startDemo(TempStore& store, ReferenceServer& server) {
    const QString email = QStringLiteral("demo@zelvant.local"), password = QStringLiteral("zelvant-demo");
    if (!server.isRunning() || !server.admin({QStringLiteral("seed-demo"), QStringLiteral("--email"), email,
                                              QStringLiteral("--password"), password,
                                              QStringLiteral("--fast-hash")}))
        return false;
    // Set before the program starts, so that its requests go to the test server from the
    // beginning.
    apiClientProvider().setBaseUrl(server.base());
    const QString language = Localization::instance().language();
    if (!startRoot(store)) return false;
    Localization::instance().setLanguage(language);  // start-up reads the remembered one
    await(app().session().login(email, password));
    // Both sync conditions count: "not syncing" is also true before the first sync begins, and
    // lastSyncAt alone would accept a later sync still in progress. The sync gets 30 seconds.
    return QTest::qWaitFor([this] { return find(QStringLiteral("homeShell")) != nullptr; }) &&
           QTest::qWaitFor([] { return app().sync().info().lastSyncAt && !app().sync().syncing(); }, 30000);
}

bool ScreenHarness::load(const QUrl& url, const QVariantMap& properties) {
    // The toast, the undos and the other interface services live in the application context
    // (over the test's open store); the harness drops it with itself.
    if (!AppContext::instance()) AppContext::create();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    // Initial properties only affect objects created afterwards, so they have to be set before
    // load().
    engine_->setInitialProperties(properties);
    engine_->load(url);
    stillMotion(engine_.get());
    return window() && QTest::qWaitForWindowExposed(window());
}

QQuickItem* ScreenHarness::push(const QString& file, const QVariantMap& properties) {
    // A colon marks a complete URL, which is used as it is; "features/notes/NotesScreen.qml"
    // becomes "qrc:/Zelvant/features/notes/NotesScreen.qml".
    const QUrl url = file.contains(QLatin1Char(':')) ? QUrl(file)
                                                     : QUrl(QStringLiteral("qrc:/Zelvant/") + file);
    QVariant pushed;
    // QML functions without typed parameters take and return QVariant, hence the wrapping. If the
    // call fails, pushed stays empty and the final cast returns null.
    QMetaObject::invokeMethod(window(), "pushScreen", Q_RETURN_ARG(QVariant, pushed),
                              Q_ARG(QVariant, url), Q_ARG(QVariant, properties));
    QQuickItem* navigator = find(QStringLiteral("navigator"));
    if (!navigator) return nullptr;
    if (!QTest::qWaitFor([navigator] { return !navigator->property("busy").toBool(); })) return nullptr;
    return qobject_cast<QQuickItem*>(pushed.value<QObject*>());
}

QQuickWindow* ScreenHarness::window() const {
    if (startup_) return startup_->window();
    if (!engine_ || engine_->rootObjects().isEmpty()) return nullptr;
    // Null when the root object is not a window, which makes load() return false.
    return qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
}

QQmlEngine* ScreenHarness::engine() const {
    if (startup_) return startup_->engine();
    return engine_.get();
}

void ScreenHarness::reveal(QQuickItem* item) {
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable") || !p->property("interactive").toBool()) continue;
        QQuickItem* content = p->property("contentItem").value<QQuickItem*>();
        // Measured against the content item, so the result does not depend on the current scroll.
        // The item lands a third of the way down where the range allows: with a view of 600 and
        // content of 1200, y = 500 scrolls to 300, while y = 900 would give 700 and is held at
        // 600.
        const double y = item->mapToItem(content, QPointF(0, 0)).y();
        const double most = qMax(0.0, p->property("contentHeight").toDouble() - p->height());
        p->setProperty("contentY", qBound(0.0, y - p->height() / 3, most));
        return;
    }
}

QQuickItem* ScreenHarness::topPage() const {
    // findAny, because the navigator may itself be hidden at the moment.
    QQuickItem* navigator = findAny(QStringLiteral("navigator"));
    return navigator ? navigator->property("currentItem").value<QQuickItem*>() : nullptr;
}

bool ScreenHarness::navigatorIdle() const {
    QQuickItem* navigator = findAny(QStringLiteral("navigator"));
    return !navigator || !navigator->property("busy").toBool();
}

QQuickItem* ScreenHarness::find(const QString& name) const {
    return window() ? findItem(window()->contentItem(), name) : nullptr;
}

namespace {
// Checks the item before its children and walks the visual tree, ignoring visibility; the first
// match wins.
QQuickItem* findHidden(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findHidden(child, name)) return hit;
    return nullptr;
}
}  // namespace

QQuickItem* ScreenHarness::findAny(const QString& name) const {
    return window() ? findHidden(window()->contentItem(), name) : nullptr;
}

QObject* ScreenHarness::popup(const QString& name) const {
    if (!window()) return nullptr;
    // A closed popup can remain as an object, and several may share a name, so only one that is
    // visible now counts.
    for (QObject* o : window()->findChildren<QObject*>(name))
        if (o->property("visible").toBool()) return o;
    return nullptr;
}

QVariant ScreenHarness::call(const char* function, const QVariantList& args) {
    QVariant result;
    QGenericArgument a[3];
    // Q_ARG keeps a pointer to the value, not a copy, so this list has to live until invokeMethod
    // returns. Slots left empty count as no argument; more than three arguments give an invalid
    // QVariant without a call.
    QList<QVariant> held = args;
    for (int i = 0; i < held.size() && i < 3; ++i) a[i] = Q_ARG(QVariant, held[i]);
    if (held.size() > 3) return {};
    const bool ok = QMetaObject::invokeMethod(window(), function, Q_RETURN_ARG(QVariant, result),
                                              a[0], a[1], a[2]);
    return ok ? result : QVariant();
}

void ScreenHarness::click(QQuickItem* item) {
    // On null this records the failure and returns from click(), so the item is not dereferenced
    // below.
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
}

bool ScreenHarness::waitSettled(QQuickItem* item, int timeoutMs) const {
    if (!item) return false;
    // The item can be destroyed while the wait handles events; the pointer then turns null and the
    // wait runs out as false.
    QPointer<QQuickItem> held(item);
    QRectF last;
    int still = 0;
    return QTest::qWaitFor(
        [&] {
            if (!held) return false;
            const QRectF now = held->mapRectToScene(QRectF(0, 0, held->width(), held->height()));
            // The first poll normally just records the place, and the next two have to match it,
            // so settling takes at least three polls; any movement starts the count again.
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 2 && navigatorIdle();
        },
        timeoutMs);
}

namespace {
// One frame drawn: layouts polished, a popup that has just closed gone from the scene.
void drawFrame(QQuickWindow* window) {
    // The spy is connected before update() so that the frame cannot slip by unseen. After a second
    // without one, the caller carries on with a warning.
    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    if (!frame.wait(1000)) qWarning("no frame drawn");
}
}  // namespace

bool ScreenHarness::clickWhenSettled(const QString& name, int timeoutMs) {
    // Looks the name up afresh on each poll, so an item rebuilt during the wait is still found.
    const auto ready = [&] {
        QQuickItem* item = find(name);
        return item && item->isEnabled() && item->width() > 0 && item->height() > 0;
    };
    if (!QTest::qWaitFor(ready, timeoutMs)) {
        qWarning("clickWhenSettled: no shown, enabled %s", qPrintable(name));
        return false;
    }
    drawFrame(window());
    // Scrolled only when out of its page's view, so the click leaves the scroll where it was.
    if (QQuickItem* item = find(name)) {
        for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable") || !p->property("interactive").toBool()) continue;
            // Mapped to the flickable itself, so 0 to its height is the visible strip: in a view
            // of 600, an item from 580 to 620 gets scrolled.
            const QRectF r = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
            if (r.top() < 0 || r.bottom() > p->height()) reveal(item);
            break;
        }
    }
    if (!waitSettled(find(name), timeoutMs)) {
        qWarning("clickWhenSettled: %s kept moving", qPrintable(name));
        return false;
    }
    drawFrame(window());
    // Looked up once more because drawing the frame handles events, which may have removed or
    // replaced the item.
    QQuickItem* item = find(name);
    if (!item) return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

void ScreenHarness::typeText(const QString& text) {
    // The text carries the character, so no key code is needed. It goes out one UTF-16 unit at a
    // time, so a character beyond the basic plane arrives as two events.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void ScreenHarness::key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
    if (!window()->isActive()) {
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }
    QTest::keyClick(window(), k, modifiers);
}

void ScreenHarness::settle(QQuickItem* item) {
    QRectF last;
    // Needs three matching readings 20 ms apart and gives up after 150, about three seconds,
    // without telling the caller; waitSettled reports a timeout. A null item returns at once.
    for (int still = 0, i = 0; item && still < 3 && i < 150; ++i) {
        QTest::qWait(20);
        const QRectF now = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

}  // namespace uitest
