// The one-time reminder prompt, driven offscreen. Every QML warning fails.
#include "app_context.h"
#include "fake_notifier.h"
#include "notifications/notification_scheduler.h"
#include "notifications/reminder_settings.h"
#include "notifications/reminders.h"
#include "repos/repos.h"
#include "test_support.h"
#include "screen_harness.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <optional>

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

class TestReminderPrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        uitest::ScreenHarness::setUpTestCase({"js"});
    }

    // The factory goes in before wire() and before the QML loads, so a notifier created from then
    // on is a FakeNotifier working on desk_. desk_ is replaced by a fresh value first, because the
    // tests share one class instance and would otherwise inherit the desktop state of the test
    // before.
    void init() {
        uitest::qmlProblems().clear();
        fx_.emplace();
        desk_ = FakeDesktop{};
        Reminders::reset();
        Reminders::setNotifierFactory([this] { return std::make_unique<FakeNotifier>(desk_); });
        fx_->wire();
        ui_ = std::make_unique<uitest::ScreenHarness>();
        QVERIFY(ui_->load(QUrl(QStringLiteral("qrc:/reminders-test/PromptHarness.qml"))));
    }

    // Tears down from the outside in: the QML goes before the reminders and the fixture it works
    // on. The factory is emptied because its lambda holds this. The QML check comes last so that
    // warnings raised while the tree is being destroyed also fail the test.
    void cleanup() {
        ui_.reset();
        Reminders::reset();
        Reminders::setNotifierFactory({});
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void answers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabledAfter");
        QTest::newRow("accept") << "reminderPromptAccept" << true;
        QTest::newRow("later") << "reminderPromptLater" << false;
    }
    // Opening the prompt already uses up the one chance: shouldPrompt() is false before a button
    // is pressed, so closing the program with the sheet open would not bring the question back.
    void answers() {
        QFETCH(QString, button);
        QFETCH(bool, enabledAfter);
        QVERIFY(ask(true));
        QVERIFY(!app().remindersEnabled().shouldPrompt());
        QQuickItem* b = nullptr;
        // The assignment inside the condition keeps the found button for the lines below, while
        // the macro repeats the search until it is not null.
        QTRY_VERIFY((b = find(button)));
        QTRY_VERIFY(b->isVisible() && b->width() > 0);
        ui_->click(b);
        QTRY_VERIFY(!find(QStringLiteral("reminderPromptSheet")));
        QTRY_COMPARE(app().remindersEnabled().value(), enabledAfter);
        // Accepting leaves the flag as it was (on); anything else stores "false".
        QCOMPARE(LocalStore::getSetting(RemindersEnabled::kEnabledKey),
                 enabledAfter ? std::nullopt : std::optional<QString>("false"));
        // Never twice.
        QVERIFY(!ask(true));
    }

    // A refusal because the page is covered must not use up the single question, so the same call
    // succeeds as soon as the page is current.
    void notAskedFromACoveredPage() {
        QVERIFY(!ask(false));
        QVERIFY(app().remindersEnabled().shouldPrompt());
        QVERIFY(ask(true));
    }

    // With reminders switched off nothing is asked, yet the question stays pending: shouldPrompt()
    // is still true afterwards.
    void notAskedWhenOff() {
        app().remindersEnabled().set(false);
        QVERIFY(!ask(true));
        QVERIFY(app().remindersEnabled().shouldPrompt());
    }

private:
    // Passes the page's current state to the QML function and returns its answer, where true means
    // the prompt was opened.
    bool ask(bool current) { return ui_->call("ask", {current}).toBool(); }
    QQuickItem* find(const QString& name) const { return ui_->find(name); }

    std::optional<CoreFixture> fx_;
    FakeDesktop desk_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

QTEST_MAIN(TestReminderPrompt)
#include "tst_reminder_prompt.moc"
