#include "startup.h"

#include "app_context.h"
#include "app_root_controller.h"
#include "db/local_store.h"
#include "db/store_error.h"
#include "notifications/reminder_scheduler.h"
#include "security/app_lock.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "ui_context.h"
#include "update/update_checker.h"
#include "utils/localization.h"
#include "utils/trusted_clock.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

Q_LOGGING_CATEGORY(lcStartup, "zelvant.startup")

namespace {
std::unique_ptr<QQmlApplicationEngine> newEngine() {
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));  // where the Zelvant module's qmldir lives
    return engine;
}
}  // namespace

// Only stores the options; nothing starts before run(). setLocalAuth() has to be called before
// that too, since showRoot() reads the factory once.
Startup::Startup(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

Startup::~Startup() {
    teardown();
}

// Works on an empty object as well, because the first run() and the destructor also pass through
// here.
void Startup::teardown() {
    // A window going away is no trip to the background.
    if (root_) disconnect(qApp, nullptr, root_, nullptr);
    // The engine goes first: QML still alive could otherwise read a deleted root_ through the
    // AppRoot singleton.
    engine_.reset();
    delete root_;
    root_ = nullptr;
}

// Null before the first load, when the QML failed to load and when its root object is not a
// window.
QQuickWindow* Startup::window() const {
    if (!engine_ || engine_->rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
}

void Startup::run() {
    teardown();
    Localization::instance().init();
    try {
        LocalStore::configure(
            {options_.documentsDir, options_.secureStorage ? options_.secureStorage() : nullptr});
        LocalStore::init();
    } catch (const std::exception& e) {
        const auto* store = dynamic_cast<const StoreError*>(&e);
        showError(store ? store->message() : QString::fromUtf8(e.what()));
        return;
    }
    TrustedClock::init();
    // Records that were saved and are gone are never passed over in silence.
    if (const QStringList emptied = LocalStore::emptiedBoxes(); !emptied.isEmpty()) {
        showEmptied(emptied);
        return;
    }
    showRoot();
}

void Startup::showEmptied(const QStringList& boxes) {
    qCWarning(lcStartup).noquote() << "boxes opened empty:" << boxes.join(QStringLiteral(", "));
    options_.startMinimised = false;
    failed_ = false;
    errorText_ = boxes.join(QStringLiteral(", "));
    engine_ = newEngine();
    engine_->setInitialProperties(
        {{QStringLiteral("errorText"), errorText_},
         {QStringLiteral("emptied"), true},
         {QStringLiteral("startup"), QVariant::fromValue<QObject*>(this)}});
    engine_->load(QUrl(QStringLiteral("qrc:/Zelvant/app/StartupError.qml")));
    emit finished(true);
}

void Startup::proceed() {
    // Deferred: the window that asked is torn down first.
    QTimer::singleShot(0, this, [this] {
        teardown();
        showRoot();
    });
}

void Startup::showRoot() {
    failed_ = false;
    errorText_.clear();
    AppContext& ctx = AppContext::create();
    root_ = new AppRootController(Localization::instance(), ctx.session());
    root_->hooks().syncIfStale = [&sync = ctx.sync()] { sync.syncIfStale(); };
    root_->hooks().flushReminders = [&s = ctx.reminderScheduler()] { s.flushLater(); };
    AppLockController& lock = ctx.appLock();
    if (localAuth_) lock.setLocalAuth(localAuth_());
    root_->setLocked(lock.locked());
    connect(&lock, &AppLockController::stateChanged, root_,
            [this, &lock] { root_->setLocked(lock.locked()); });
    root_->hooks().appLockBackground = [&lock] { lock.onBackground(); };
    root_->hooks().appLockResume = [&lock] { lock.onResume(); };
    root_->hooks().updateCheck = [&u = ctx.updateChecker()] { u.check(); };
    ui();  // the interface services, wired to this session before any screen uses them
    engine_ = newEngine();
    engine_->load(QUrl(QStringLiteral("qrc:/Zelvant/app/Main.qml")));
    if (auto* w = window()) {
        // Minimised or hidden windows count as the program going to the background.
        connect(w, &QWindow::visibilityChanged, root_, [this](QWindow::Visibility v) {
            if (v == QWindow::Minimized || v == QWindow::Hidden)
                root_->handleLifecycle(AppRootController::Lifecycle::Hidden);
        });
        // Only the first window: one opened again after a failed start is asked for.
        if (options_.startMinimised) w->showMinimized();
    }
    options_.startMinimised = false;
    connect(qApp, &QGuiApplication::applicationStateChanged, root_, [this](Qt::ApplicationState s) {
        switch (s) {
            case Qt::ApplicationActive:
                root_->handleLifecycle(AppRootController::Lifecycle::Resumed);
                break;
            case Qt::ApplicationInactive:
                root_->handleLifecycle(AppRootController::Lifecycle::Inactive);
                break;
            case Qt::ApplicationHidden:
                root_->handleLifecycle(AppRootController::Lifecycle::Hidden);
                break;
            case Qt::ApplicationSuspended:
                root_->handleLifecycle(AppRootController::Lifecycle::Paused);
                break;
        }
    });
    // Fresh while in front: a pull when the window comes forward and every minute while it stays.
    connect(qApp, &QGuiApplication::applicationStateChanged, &ctx.sync(),
            [&sync = ctx.sync()](Qt::ApplicationState s) { sync.setForeground(s == Qt::ApplicationActive); });
    if (qApp->applicationState() == Qt::ApplicationActive) ctx.sync().setForeground(true);
    emit finished(true);
}

void Startup::showError(const QString& text) {
    qCWarning(lcStartup).noquote() << "store could not be opened:" << text;
    // The failure is shown in full, and the window a Retry opens was asked for.
    options_.startMinimised = false;
    failed_ = true;
    errorText_ = text;
    engine_ = newEngine();
    // Initial properties reach only objects created afterwards, so they are set before load().
    engine_->setInitialProperties({{QStringLiteral("errorText"), text},
                                   {QStringLiteral("startup"), QVariant::fromValue<QObject*>(this)}});
    engine_->load(QUrl(QStringLiteral("qrc:/Zelvant/app/StartupError.qml")));
    emit finished(false);
}

// The page's own handler is still running when it calls this, and run() destroys its engine. The
// timer is bound to this object, so a pending retry dies with it.
void Startup::retry() {
    // Deferred: the failure window that asked is torn down by run().
    QTimer::singleShot(0, this, &Startup::run);
}
