// The once-per-run update check against the reference server's "app/meta".
#include "api/api_client.h"
#include "test_support.h"
#include "update/update_checker.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

// One server serves all tests of the class, so its metadata outlives each test and row; every test
// therefore sets the metadata it needs through setMeta() first.
class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Skipping in initTestCase() skips the whole class, not just one test.
        if (!ReferenceServer::isBuilt()) QSKIP("reference server not built");
        QVERIFY(server_.isRunning());
    }
    void answers_data();
    void answers();
    void onlyOncePerRun();
    void failureIsSilent();

private:
    // Puts links, force flag and message back to nothing before adding the given arguments, so
    // that no row inherits from the one before. A "--force-update true" in args comes after the
    // default "false" and wins. The latest version is not reset, so callers must pass it.
    bool setMeta(const QStringList& args) {
        return server_.admin(QStringList{QStringLiteral("set-meta"),
                                         QStringLiteral("--clear-links"),
                                         QStringLiteral("--force-update"), QStringLiteral("false"),
                                         QStringLiteral("--update-message"), QString()} +
                             args);
    }

    ReferenceServer server_;
};

void TestUpdateCheck::answers_data() {
    QTest::addColumn<QStringList>("meta");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");  // what "update now" opens; "-" for nothing
    const QString w = QStringLiteral("https://example.com/zelvant-setup.exe");
    const QString web = QStringLiteral("https://example.com/download");
    QTest::newRow("higher third part")
        << QStringList{"--latest-version", "1.0.1", "--link", "windows=" + w} << true << false << w
        << w;
    QTest::newRow("equal") << QStringList{"--latest-version", "1.0.0"} << false << false << ""
                           << "-";
    // The first part that differs decides: 0 is below 1, whatever the 9 and the 12 say.
    QTest::newRow("lower") << QStringList{"--latest-version", "0.9.12"} << false << false << ""
                           << "-";
    // The missing third part reads as 0, so 1.0 equals the running 1.0.0.
    QTest::newRow("two parts 1.0") << QStringList{"--latest-version", "1.0"} << false << false << ""
                                   << "-";
    // Only three parts are compared; the trailing 9 does not make an update.
    QTest::newRow("fourth part only")
        << QStringList{"--latest-version", "1.0.0.9"} << false << false << ""
        << "-";
    // An update can be required and still have nothing to open: link() is empty and openLink()
    // returns false.
    QTest::newRow("required without links")
        << QStringList{"--latest-version", "1.1.0", "--force-update", "true"} << true << true << ""
        << "-";
    QTest::newRow("empty windows link falls back to web")
        << QStringList{"--latest-version", "2.0.0", "--link", "windows=", "--link", "web=" + web}
        << true << false << web << web;
    // A server link must not start a local program.
    QTest::newRow("file link not opened")
        << QStringList{"--latest-version", "1.0.5", "--link", "web=file:///usr/bin/xterm"} << true
        << false << "file:///usr/bin/xterm"
        << "-";
}

void TestUpdateCheck::answers() {
    QFETCH(QStringList, meta);
    QFETCH(bool, shown);
    QFETCH(bool, force);
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QVERIFY(setMeta(meta));
    ApiClient api;
    api.setBaseUrl(server_.base());
    UpdateChecker checker(QStringLiteral("1.0.0"));
    checker.setApiClient(&api);
    QStringList opens;
    // Stands in for the system's browser and records each address. Its true becomes the result of
    // openLink().
    checker.setLinkOpener([&](const QUrl& url) {
        opens << url.toString();
        return true;
    });
    // Set up before the check, since a spy sees only signals sent after it was created.
    QSignalSpy available(&checker, &UpdateChecker::updateAvailable);
    await(checker.check());
    QCOMPARE(available.size(), shown ? 1 : 0);
    QCOMPARE(checker.available(), shown);
    QCOMPARE(checker.forceUpdate(), force);
    QCOMPARE(checker.link(), link);
    // This call does the opening, so it has to come before the list of opened addresses is
    // compared.
    QCOMPARE(checker.openLink(), opened != QLatin1String("-"));
    QCOMPARE(opens, opened == QLatin1String("-") ? QStringList() : QStringList{opened});
}

void TestUpdateCheck::onlyOncePerRun() {
    QVERIFY(setMeta({QStringLiteral("--latest-version"), QStringLiteral("1.0.0")}));
    ApiClient api;
    api.setBaseUrl(server_.base());
    UpdateChecker checker(QStringLiteral("1.0.0"));
    checker.setApiClient(&api);
    await(checker.check());
    QVERIFY(checker.hasRun());
    QVERIFY(!checker.available());
    // A release published later in the same run is not looked for again.
    QVERIFY(setMeta({QStringLiteral("--latest-version"), QStringLiteral("1.0.1")}));
    // The server now offers 1.0.1, which the same checker would report if it asked again; a false
    // here shows that the first answer stands.
    await(checker.check());
    QVERIFY(!checker.available());
}

void TestUpdateCheck::failureIsSilent() {
    // A port nobody listens on any more: the connection is refused.
    QTcpServer probe;
    // Listening once makes the system name a free port; closing it again leaves a number that
    // nothing answers on.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    ApiClient api;
    api.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port)));
    UpdateChecker checker(QStringLiteral("1.0.0"));
    checker.setApiClient(&api);
    QSignalSpy available(&checker, &UpdateChecker::updateAvailable);
    await(checker.check());  // does not throw
    // A failed check counts as this run's check too, so it is not repeated until a new checker is
    // made.
    QVERIFY(checker.hasRun());
    QCOMPARE(available.size(), 0);
    QVERIFY(!checker.openLink());
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
