// The shared screen harness itself: both ways in (a screen pushed onto the navigator, the real
// root), lookup by objectName, and a clean slate for the next test.
#include "app_context.h"
#include "screen_harness.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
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
