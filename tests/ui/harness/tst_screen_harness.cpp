// The shared screen harness itself: both ways in (a screen pushed onto the navigator, the real
// root), lookup by objectName, and a clean slate for the next test.
#include "app_context.h"
#include "screen_harness.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>
#include <QTest>

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

class TestScreenHarness : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init() {
        uitest::qmlProblems().clear();
        Localization::instance().setLanguage(QStringLiteral("fa"));
    }
    void cleanup() { QVERIFY_NO_QML_PROBLEMS(); }

    void pushedScreenSitsOnTheNavigator() {
        CoreFixture fx;
        uitest::ScreenHarness ui;
        QVERIFY(ui.load(uitest::ScreenHarness::kHarnessUrl, {{QStringLiteral("width"), 500}}));
        QCOMPARE(ui.window()->width(), 500);
        QQuickItem* screen = ui.push(QStringLiteral("features/notes/NotesScreen.qml"));
        QVERIFY(screen);
        QCOMPARE(ui.find(QStringLiteral("notesScreen")), screen);
        QQuickItem* navigator = ui.find(QStringLiteral("navigator"));
        QCOMPARE(navigator->property("depth").toInt(), 2);
        QVERIFY(!navigator->property("busy").toBool());
        // The first page is covered: not found as shown, found among all items.
        QVERIFY(!ui.find(QStringLiteral("firstPage")));
        QVERIFY(ui.findAny(QStringLiteral("firstPage")));
        QVERIFY(!ui.call("noSuchFunction").isValid());
        // Nothing of the program moves under a screen test.
        QQmlComponent probe(ui.engine());
        probe.setData("import QtQuick\nimport Zelvant\nQtObject { property int shortMs: Theme.durationShort; "
                      "property int sheetMs: Theme.durationSheet }",
                      QUrl(QStringLiteral("qrc:/harness-test/Probe.qml")));
        std::unique_ptr<QObject> durations(probe.create());
        QVERIFY2(durations, qPrintable(probe.errorString()));
        QCOMPARE(durations->property("shortMs").toInt(), 0);
        QCOMPARE(durations->property("sheetMs").toInt(), 0);
    }

    // clickWhenSettled waits for the item to come and stop moving; it reports one that never comes.
    void clickWhenSettledWaitsForState() {
        CoreFixture fx;
        uitest::ScreenHarness ui;
        QVERIFY(ui.load(uitest::ScreenHarness::kHarnessUrl, {{QStringLiteral("width"), 500}}));
        QQuickItem* screen = ui.push(QStringLiteral("features/notes/NotesScreen.qml"));
        QVERIFY(screen);
        QVERIFY(ui.clickWhenSettled(QStringLiteral("notesAdd")));
        QTRY_VERIFY(ui.popup(QStringLiteral("noteFormSheet")));
        QVERIFY(!ui.clickWhenSettled(QStringLiteral("noSuchItem"), 50));
    }

    void realRootStartsSignedOut() {
        CoreFixture fx(CoreFixture::kDefaultNow, false);
        {
            uitest::ScreenHarness ui;
            QVERIFY(ui.startRoot(fx.store()));
            QTRY_VERIFY(ui.find(QStringLiteral("loginScreen")));
            QVERIFY(AppContext::instance());
        }
        // Gone with the harness: the next test builds its own wiring.
        QVERIFY(!AppContext::instance());
    }
};

QTEST_MAIN(TestScreenHarness)
#include "tst_screen_harness.moc"
