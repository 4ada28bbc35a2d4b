// The one-time reminder prompt, driven offscreen. Every QML warning fails.
#include "app_context.h"
#include "fake_notifier.h"
#include "notifications/notification_scheduler.h"
#include "notifications/reminder_settings.h"
#include "notifications/reminders.h"
#include "repos/repos.h"
#include "test_support.h"
#include "ui_test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

// Loads a small QML harness window over a fresh store and a fake notifier, calls its ask() and
// checks the return value, the sheet and what the answer leaves in the settings. ask() says
// whether the prompt was shown, and shouldPrompt() whether the one chance is still open. Showing
// the prompt uses up that chance; a refused call does not. init() sets up the store and the
// notifier factory before the context and the engine, and cleanup() takes the engine down first.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

class TestReminderPrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        uitest::collectQmlProblems({"js"});
    }

    void init() {
        uitest::qmlProblems().clear();
        store_ = std::make_unique<TempStore>();
        desk_ = FakeDesktop{};
        Reminders::reset();
        // Set before the context is created, so that the fake is in place when a notifier is first
        // wanted. The factory captures `this`, and cleanup() clears it for that reason.
        Reminders::setNotifierFactory([this] { return std::make_unique<FakeNotifier>(desk_); });
        AppContext::create();
        engine_ = std::make_unique<QQmlApplicationEngine>();
        engine_->addImportPath(QStringLiteral("qrc:/"));
        engine_->load(QUrl(QStringLiteral("qrc:/reminders-test/PromptHarness.qml")));
        QVERIFY(!engine_->rootObjects().isEmpty());
        window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
        QVERIFY(window_);
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    void cleanup() {
        engine_.reset();
        window_ = nullptr;
        // Runs pending deleteLater() calls now, while the context those objects may use still
        // exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppContext::destroy();
        Reminders::reset();
        Reminders::setNotifierFactory({});
        Repos::resetAll();
        store_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void answers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabledAfter");
        QTest::newRow("accept") << "reminderPromptAccept" << true;
        QTest::newRow("later") << "reminderPromptLater" << false;
    }
    void answers() {
        QFETCH(QString, button);
        QFETCH(bool, enabledAfter);
        QVERIFY(ask(true));
        // Used up by being shown, before any button is pressed.
        QVERIFY(!remindersEnabledProvider().shouldPrompt());
        QQuickItem* b = nullptr;
        QTRY_VERIFY((b = find(button)));
        QTRY_VERIFY(b->isVisible() && b->width() > 0);
        QTest::mouseClick(window_, Qt::LeftButton, {},
                          b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint());
        QTRY_VERIFY(!find(QStringLiteral("reminderPromptSheet")));
        QTRY_COMPARE(remindersEnabledProvider().value(), enabledAfter);
        // Accepting leaves the flag as it was (on); anything else stores "false".
        QCOMPARE(LocalStore::getSetting(RemindersEnabled::kEnabledKey),
                 enabledAfter ? std::nullopt : std::optional<QString>("false"));
        // Never twice.
        QVERIFY(!ask(true));
    }

    // A call with `current` false shows nothing and keeps the chance, so the next call from a
    // current page still gets through.
    void notAskedFromACoveredPage() {
        QVERIFY(!ask(false));
        QVERIFY(remindersEnabledProvider().shouldPrompt());
        QVERIFY(ask(true));
    }

    // With reminders off there is nothing to ask, but the prompt stays due.
    void notAskedWhenOff() {
        remindersEnabledProvider().set(false);
        QVERIFY(!ask(true));
        QVERIFY(remindersEnabledProvider().shouldPrompt());
    }

private:
    bool ask(bool current) {
        QVariant result;
        QMetaObject::invokeMethod(window_, "ask", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, current));
        return result.toBool();
    }
    QQuickItem* find(const QString& name) const {
        // Starts from the content item's parent where there is one, so that items beside the
        // content, such as an open sheet, are found too.
        return uitest::findItem(window_->contentItem()->parentItem() ? window_->contentItem()->parentItem()
                                                             : window_->contentItem(),
                        name);
    }

    std::unique_ptr<TempStore> store_;
    FakeDesktop desk_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow* window_ = nullptr;
};

QTEST_MAIN(TestReminderPrompt)
#include "test_reminder_prompt.moc"
