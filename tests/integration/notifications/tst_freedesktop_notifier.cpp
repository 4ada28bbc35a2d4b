/*
 * Exercises the notifier over real D-Bus traffic, with a private dbus-daemon between it and a fake
 * notification server living in the same process. Two named connections to that daemon stand for
 * the two sides: the server object is registered on one, the notifier under test calls through the
 * other. The daemon lasts for the whole run, while the server is started by the tests that want
 * one and taken down in cleanup, so a test that skips startServer sees a bus without the service.
 * The last test takes the same path starting from the reminders facade, with a fake clock deciding
 * when something is due.
 */
#include "freedesktop_notifier.h"
#include "notifications/notification_scheduler.h"
#include "notifications/reminders.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

// A notification server speaking the freedesktop protocol, as a desktop would run it.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QVariantMap hints;
        int expireTimeout;
    };
    QList<Call> notified;
    QList<uint> closed;
    // Incremented before it is handed out, so the first new notification of a server gets 42 and
    // the next 43.
    uint nextId = 41;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        Q_UNUSED(appIcon);
        Q_UNUSED(actions);
        notified.append({appName, replacesId, summary, body, hints, expireTimeout});
        // A replacement keeps the id it replaces, as the protocol demands; zero means a new
        // notification and draws a new id.
        return replacesId ? replacesId : ++nextId;
    }
    void CloseNotification(uint id) {
        closed.append(id);
        // Reason 3 is the protocol's code for a close asked for through CloseNotification; a
        // dismissal by the user is 2.
        emit NotificationClosed(id, 3);
    }

signals:
    void NotificationClosed(uint id, uint reason);
};

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

private:
    QProcess daemon_;
    QString address_;
    // Null while no server is running, which is how cleanup knows whether there is anything to
    // unregister.
    std::unique_ptr<FakeNotificationServer> server_;

    // Looks up an existing connection by name and opens nothing, so initTestCase must have
    // connected both names first.
    QDBusConnection clientBus() { return QDBusConnection(QStringLiteral("zelvant-client")); }
    QDBusConnection serverBus() { return QDBusConnection(QStringLiteral("zelvant-server")); }

    void startServer() {
        server_ = std::make_unique<FakeNotificationServer>();
        QDBusConnection bus = serverBus();
        // Exporting the slots makes them callable as D-Bus methods, and exporting the signals puts
        // an emit on the bus for the client to hear. The object is registered before the service
        // name, so whoever sees the name finds the object behind it.
        QVERIFY(bus.registerObject(
            FreedesktopNotifier::kPath, server_.get(),
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(FreedesktopNotifier::kService));
    }

private slots:
    void initTestCase() {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // Skipping here, in the function Qt Test runs before the others, skips the whole test
        // class.
        if (exe.isEmpty()) QSKIP("dbus-daemon is not installed");
        // A private session bus, so the test never talks to the desktop it runs on.
#ifdef Q_OS_LINUX
        // A crashed test must not leave the bus running: it would hold the test runner's pipes.
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        // Without forking, the bus stays our direct child and cleanupTestCase can stop it. The
        // address goes to standard output, where it is read below.
        daemon_.start(exe, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        QVERIFY(daemon_.waitForStarted());
        // Waits for a whole line while running the event loop, so a half-written address is not
        // taken for the full one.
        QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 10000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
        QVERIFY(QDBusConnection::connectToBus(address_, QStringLiteral("zelvant-client"))
                    .isConnected());
        QVERIFY(QDBusConnection::connectToBus(address_, QStringLiteral("zelvant-server"))
                    .isConnected());
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("zelvant-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("zelvant-server"));
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            // A bus that ignores the polite request for five seconds is killed.
            if (!daemon_.waitForFinished(5000)) daemon_.kill();
        }
    }

    // Runs after each test, failed ones too. The name and the object leave the bus before the
    // server is destroyed, so no call can reach a deleted object.
    void cleanup() {
        if (server_) {
            serverBus().unregisterService(FreedesktopNotifier::kService);
            serverBus().unregisterObject(FreedesktopNotifier::kPath);
            server_.reset();
        }
    }

    // The bus itself works here, but no one owns the service name, so the error has to come from
    // the daemon's reply and carry its name for it.
    void missingServiceFailsInitialisation() {
        FreedesktopNotifier notifier(clientBus());
        try {
            await(notifier.initialise({QStringLiteral("Zelvant"), {}, {}}));
            QFAIL("initialised without a notification service");
        } catch (const NotifierError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("ServiceUnknown")),
                     qPrintable(e.message()));
        }
    }

    void disconnectedBusFailsInitialisation() {
        // The socket path does not exist, so the connection is handed over already dead. Qt still
        // keeps it under its name, hence the disconnect at the end.
        FreedesktopNotifier notifier(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("zelvant-nowhere")));
        QVERIFY_THROWS_EXCEPTION(NotifierError,
                                 await(notifier.initialise({QStringLiteral("Zelvant"), {}, {}})));
        QDBusConnection::disconnectFromBus(QStringLiteral("zelvant-nowhere"));
    }

    void showReplaceAndClose() {
        startServer();
        FreedesktopNotifier notifier(clientBus());
        await(notifier.initialise({QStringLiteral("Zelvant"), {}, {}}));

        await(notifier.show(7, QStringLiteral("یادآوری"), QStringLiteral("متن")));
        QCOMPARE(server_->notified.size(), 1);
        const auto first = server_->notified[0];
        QCOMPARE(first.appName, QStringLiteral("Zelvant"));
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.summary, QStringLiteral("یادآوری"));
        QCOMPARE(first.body, QStringLiteral("متن"));
        QCOMPARE(first.expireTimeout, -1);
        // Translates the caller's id 7 into the id the server gave out, here 42; 0 stands for
        // nothing on screen.
        const uint serverId = notifier.shownAs(7);
        QCOMPARE(serverId, 42u);

        // The same id again replaces what is on screen.
        await(notifier.show(7, QStringLiteral("دوباره"), QString()));
        QCOMPARE(server_->notified[1].replacesId, serverId);

        await(notifier.show(8, QStringLiteral("دیگری"), QString()));
        await(notifier.withdraw(7));
        QCOMPARE(server_->closed, QList<uint>{serverId});
        QCOMPARE(notifier.shownAs(7), 0u);
        await(notifier.withdraw(7));  // nothing shown: nothing asked
        QCOMPARE(server_->closed.size(), 1);

        // The desktop closing one (the user dismissed it) is noticed, so it is not closed again.
        emit server_->NotificationClosed(notifier.shownAs(8), 2);
        // The signal travels over the bus and arrives later, so the check has to poll.
        QTRY_COMPARE(notifier.shownAs(8), 0u);
        await(notifier.withdrawAll());
        QCOMPARE(server_->closed.size(), 1);

        // Cancelled before the service's answer came back: still taken off the screen.
        for (const bool all : {false, true}) {
            const qsizetype closedBefore = server_->closed.size();
            // The task runs up to its first wait, so the request is under way but the server's id
            // is not known yet. The withdrawal therefore has nothing to close at that moment, and
            // the close must follow once the answer brings the id. The count goes from 1 to 2 with
            // withdraw and from 2 to 3 with withdrawAll.
            QCoro::Task<void> showing = notifier.show(9, QStringLiteral("دیر"), QString());
            QVERIFY(!showing.isReady());
            if (all)
                await(notifier.withdrawAll());
            else
                await(notifier.withdraw(9));
            await(std::move(showing));
            QTRY_COMPARE(server_->closed.size(), closedBefore + 1);
            QCOMPARE(notifier.shownAs(9), 0u);
        }
    }

    // The whole road: the reminders facade over the scheduler over the real protocol.
    void reminderReachesTheDesktop() {
        startServer();
        TempStore store;
        FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(10, 0)).toMSecsSinceEpoch());
        Reminders::reset();
        // Set before the first ensureAvailable, which is when the notifier gets built and the bus
        // is contacted.
        Reminders::setNotifierFactory(
            [this] { return std::make_unique<FreedesktopNotifier>(clientBus()); });

        // While the first initialisation waits for the bus, another call does not wait with it.
        QCoro::Task<bool> first = Reminders::ensureAvailable();
        QVERIFY(!first.isReady());
        QCOMPARE(await(Reminders::pendingCount()), 0);
        QVERIFY(await(std::move(first)));

        QVERIFY(await(Reminders::sendTest()));
        // The test reminder is scheduled, not shown at once: it appears after the clock has moved
        // 5000 ms and fireDue is called by hand.
        QVERIFY(server_->notified.isEmpty());
        clock.advance(5000);
        Reminders::scheduler()->fireDue();
        QTRY_COMPARE(server_->notified.size(), 1);
        QCOMPARE(server_->notified[0].appName, QStringLiteral("Zelvant"));
        QCOMPARE(server_->notified[0].summary, tr_(QStringLiteral("reminders.test_title")));
        QCOMPARE(server_->notified[0].body, tr_(QStringLiteral("reminders.test_body")));

        // Cancelling all also takes back what is on screen.
        await(Reminders::cancelAll());
        QTRY_COMPARE(server_->closed.size(), 1);

        // The facade's state is static and outlives this test, so the factory holding this is
        // taken out, and the repositories are reset while the store still exists.
        Reminders::reset();
        Reminders::setNotifierFactory({});
        Repos::resetAll();
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotifier)
#include "tst_freedesktop_notifier.moc"
