#include "app/app_context.h"
#include "app/startup.h"
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "desktop_notifiers.h"
#include "keychain_storage.h"
#include "local_auth_platform.h"
#include "notifications/autostart_entry.h"
#include "notifications/reminders.h"
#include "qt_translations.h"
#include "quick_file_dialogs.h"
#include "session/session_controller.h"
#include "theme/fonts.h"
#include "utils/clock.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <utility>

#ifdef Q_OS_LINUX
#include <unistd.h>
#include <ctime>
#endif

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Closes the store when it goes out of scope. The store is static; left to static destruction,
// its boxes would release their lock files (and log a failure to) after Qt's own statics are
// gone, which corrupts the heap at exit. Declared before the application object, it closes the
// store after the application (and its post routines) and before main returns.
struct StoreCloser {
    StoreCloser() = default;
    StoreCloser(const StoreCloser&) = delete;
    StoreCloser& operator=(const StoreCloser&) = delete;
    ~StoreCloser() { LocalStore::shutdown(); }
};

// Drops the controllers (the sync engine, the timer, the reminders' scheduler…) while Qt and the
// language service are still there, instead of at static destruction.
struct ContextCloser {
    ContextCloser() = default;
    ContextCloser(const ContextCloser&) = delete;
    ContextCloser& operator=(const ContextCloser&) = delete;
    ~ContextCloser() { AppContext::destroy(); }
};

// --self-test: start against a throw-away store, load the root and fail on any QML warning.
int selfTest(QGuiApplication& app) {
    static int problems = 0;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
        const bool qml = QString::fromLatin1(ctx.category ? ctx.category : "")
                             .startsWith(QLatin1String("qml")) ||
                         msg.contains(QLatin1String(".qml"));
        if (type >= QtWarningMsg && qml) ++problems;
        fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QTemporaryDir dir;
    const StoreCloser closeBeforeTheFolderGoes;
    const ContextCloser dropTheControllers;
    auto storage = std::make_shared<MemorySecureStorage>();
    Startup startup({dir.path(), [storage] { return storage; }});
    startup.run();
    if (startup.failed() || !startup.window()) return 2;
    QTimer::singleShot(500, &app, &QCoreApplication::quit);
    app.exec();
    if (problems) fprintf(stderr, "self-test: %d QML problem(s)\n", problems);
    return problems ? 1 : 0;
}

// ZELVANT_SCREENSHOT=file.png: save the first window after it settled, then quit (for reviews).
void armScreenshot(Startup& startup) {
    const QString path = qEnvironmentVariable("ZELVANT_SCREENSHOT");
    if (path.isEmpty()) return;
    QTimer::singleShot(
        qEnvironmentVariableIntValue("ZELVANT_SCREENSHOT_DELAY_MS") + 1500, &startup,
        [&startup, path] {
            if (QQuickWindow* w = startup.window()) {
                const QStringList size =
                    qEnvironmentVariable("ZELVANT_SCREENSHOT_SIZE").split(QLatin1Char('x'));
                // "1280x800" splits into two parts and resizes the window; an unset variable gives
                // one empty part and leaves the size alone.
                if (size.size() == 2) {
                    w->resize(size[0].toInt(), size[1].toInt());
                    QCoreApplication::processEvents();
                }
                // The window is the timer's context, so the grab is dropped if the window is
                // destroyed within this half second.
                QTimer::singleShot(500, w, [w, path] {
                    w->grabWindow().save(path);
                    QCoreApplication::quit();
                });
            } else {
                QCoreApplication::exit(3);
            }
        });
}

// Milliseconds since this process began, from the kernel's record of its start (10 ms steps);
// -1 where there is no such record.
double sinceProcessStartMs() {
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // Field 22, counted after the command name, which may itself hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double startS = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startS) * 1000;
#else
    return -1;
#endif
}

// ZELVANT_STARTUP_TIMING=1: one line on stdout when the first window has drawn its first frame,
// with the screen it shows; =exit also ends the program then (scripts/cold-start.sh).
void armStartupTiming(Startup& startup, const QElapsedTimer& sinceMain) {
    if (qEnvironmentVariableIsEmpty("ZELVANT_STARTUP_TIMING")) return;
    QQuickWindow* w = startup.window();
    if (!w) return;
    const bool signedIn =
        AppContext::instance() && AppContext::instance()->session().isAuthenticated();
    const bool exit = qEnvironmentVariable("ZELVANT_STARTUP_TIMING") == QLatin1String("exit");
    // Taken on the render thread, at the swap itself; printed there too, once.
    QObject::connect(
        w, &QQuickWindow::frameSwapped, w,
        [sinceMain, signedIn, exit] {
            static bool done = false;
            if (std::exchange(done, true)) return;
            const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            std::printf("startup_timing screen=%s main_to_first_frame_ms=%.1f "
                        "process_to_first_frame_ms=%.0f first_frame_epoch_us=%lld\n",
                        signedIn ? "home" : "sign-in", double(sinceMain.nsecsElapsed()) / 1e6,
                        sinceProcessStartMs(),
                        qlonglong(wall.count()));
            std::fflush(stdout);
            if (exit) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    Clock::pinSystemZone();
    const StoreCloser closeStoreLast;
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvant"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvant"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVANT_VERSION));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();

    Localization l10n;
    Localization::setInstance(&l10n);
    const ContextCloser dropTheControllers;  // after the screens, before the language service
    Reminders::setNotifierFactory(&makeDesktopNotifier);
    qAddPostRoutine(&Reminders::reset);  // the schedule is saved while the store is still there

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("self-test"),
                      QStringLiteral("Load the screens and exit non-zero on QML errors.")});
    // Written into the autostart entry; the older spelling is accepted as well.
    parser.addOption(QCommandLineOption(
        QStringList{AutostartEntry::kMinimisedFlag.mid(2), QStringLiteral("minimized")},
        QStringLiteral("Open the window minimised (used when started with the system).")));
    parser.process(app);
    if (parser.isSet(QStringLiteral("self-test"))) return selfTest(app);

    const QString lang = qEnvironmentVariable("ZELVANT_LANGUAGE");
    if (!lang.isEmpty()) {
        l10n.init();
        l10n.setLanguage(lang);
    }

    AutostartEntry::instance().refresh();
    setFileDialogs(std::make_shared<QuickFileDialogs>());
    Startup startup({qEnvironmentVariable("ZELVANT_DOCUMENTS_DIR"),
                     [] { return std::make_shared<KeychainStorage>(); },
                     parser.isSet(QStringLiteral("minimised"))});
    startup.setLocalAuth([] { return makePlatformLocalAuth(); });
    startup.run();
    const QtTranslations qtTexts(l10n);  // Qt's own dialogs in the language run() read back
    armStartupTiming(startup, sinceMain);
    armScreenshot(startup);
    return app.exec();
}
