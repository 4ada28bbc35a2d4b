/*
 * Answers the settings screen's questions from the application's shared services and starts its
 * slow actions as detached coroutines. The getters hold no copies: they read the session, the
 * localization or the reminder time on each call, and the constructor turns those services'
 * signals into the screen's own. A detached action may outlive the screen, so it holds the
 * controller through a QPointer or not at all, and tests it after a wait before touching a flag or
 * emitting notice.
 */
#include "settings_controller.h"

#include "app_context.h"
#include "notifications/reminder_scheduler.h"
#include "notifications/reminder_settings.h"
#include "notifications/reminders.h"
#include "session/profile_rules.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "update/update_checker.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSettings, "zelvant.settings")

namespace {
// The language reaches the server on its own: the screen that asked is rebuilt by the switch.
QCoro::Task<void> tellServerLocale(QString code) {
    // Checked before any request: there may be no application context, and a signed-out user has
    // no profile to update.
    if (!AppContext::instance() || !app().session().isAuthenticated()) co_return;
    ProfileUpdate update;
    update.locale = code;
    try {
        co_await app().session().updateProfile(update);
    } catch (const std::exception& e) {
        // The exception ends here because the coroutine runs detached, with no caller to receive
        // it; the interface keeps the new language.
        qCInfo(lcSettings) << "the server did not take the language:" << e.what();
    }
}

// Built outside the coroutines below: braced lists inside them are not safe with GCC 12.
QString testSentText(int pending) {
    return tr_(QStringLiteral("settings.reminder_test_sent"),
               {{QStringLiteral("count"), Formats::faDigitsIfFa(QString::number(pending))}});
}
}  // namespace

SettingsController::SettingsController(QObject* parent) : QObject(parent) {
    connect(&app().session(), &SessionController::stateChanged, this, &SettingsController::profileChanged);
    // The reminder time is announced too, since its text is written with the digits of the current
    // language.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit languageChanged();
        emit reminderTimeChanged();
    });
    connect(&app().reminderTime(), &ReminderTimeController::changed, this, &SettingsController::reminderTimeChanged);
}

QString SettingsController::initialOf(const QString& firstName) {
    const QString name = firstName.trimmed();
    // A surrogate pair is one letter.
    if (name.isEmpty()) return QStringLiteral("Z");
    // left() counts UTF-16 units, so " sara" gives "S" from one unit, while a letter outside the
    // basic plane needs both of its units to stay whole.
    return name.left(name.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

QString SettingsController::initial() const {
    const auto& user = app().session().state().user;
    return initialOf(user ? user->firstName : QString());
}

QString SettingsController::fullName() const { return app().session().fullName(); }

QString SettingsController::subtitle() const {
    const auto& user = app().session().state().user;
    if (!user) return {};
    const QString job = user->jobTitle.value_or(QString()).trimmed();
    // A job title of spaces only was trimmed to nothing, so the email stands in for it.
    return job.isEmpty() ? user->email : job;
}

QString SettingsController::language() const { return Localization::instance().language(); }

QString SettingsController::languageName() const { return ProfileRules::languageName(language()); }

QString SettingsController::languageNameOf(const QString& code) const { return ProfileRules::languageName(code); }

QVariantList SettingsController::languages() const {
    QVariantList out;
    for (const auto& l : Localization::supported()) out.append(l.code);
    return out;
}

QString SettingsController::reminderTimeText() const {
    return Formats::faDigitsIfFa(app().reminderTime().text());
}

QString SettingsController::version() const { return app().updateChecker().runningVersion(); }

bool SettingsController::chooseLanguage(const QString& code) {
    if (code.isEmpty() || code == Localization::instance().language()) return false;
    Localization::instance().setLanguage(code);
    // Sent after the switch and without waiting, so a slow or failing server never holds up the
    // interface.
    Reminders::detach(tellServerLocale(code));
    return true;
}

QString SettingsController::logoutQuestion() const {
    const QString question = tr_(QStringLiteral("settings.logout_confirm"));
    const int pending = app().sync().pendingCount();
    if (pending <= 0) return question;
    const QString count = Formats::faDigitsIfFa(QString::number(pending));
    // With 3 unsent changes the question is followed by a blank line and the warning with that
    // count; with none it stands alone.
    return question + QStringLiteral("\n\n") +
           tr_(QStringLiteral("settings.logout_pending"), {{QStringLiteral("count"), count}});
}

void SettingsController::prepareSignOut() {
    // A second press during the push would otherwise start another push and ask the question
    // twice.
    if (preparingSignOut_) return;
    preparingSignOut_ = true;
    emit preparingSignOutChanged();
    // The controller is passed as a parameter and not captured: parameters are kept in the
    // coroutine's frame, while captures would die with the temporary lambda at the first wait.
    Reminders::detach([](QPointer<SettingsController> self) -> QCoro::Task<void> {
        if (AppContext::instance()) co_await app().sync().pushBeforeSignOut();
        if (!self) co_return;
        self->preparingSignOut_ = false;
        emit self->preparingSignOutChanged();
        // The question is built after the push, so its count covers only what is still unsent.
        emit self->signOutAsked(self->logoutQuestion());
    }(this));
}

void SettingsController::signOut() {
    // Holds no pointer to the controller, because the sign-out has to finish even if the screen
    // goes away meanwhile.
    Reminders::detach([]() -> QCoro::Task<void> {
        if (AppContext::instance()) co_await app().session().logout(true);
    }());
}

void SettingsController::reminderDenied() {
    // A recorded error means reminders cannot work here, so its text is shown without an action;
    // otherwise permission was refused and the toast offers the system settings.
    if (const auto error = Reminders::lastError()) {
        emit notice(tr_(QStringLiteral("settings.reminders_unavailable"), {{QStringLiteral("error"), *error}}),
                    QString(), kUnavailableSnackMs);
        return;
    }
    emit notice(tr_(QStringLiteral("settings.reminders_denied")), QStringLiteral("open_settings"), kDeniedSnackMs);
}

void SettingsController::setReminders(bool on) {
    // Switching off needs no permission and takes effect before the call returns.
    if (!on) {
        app().remindersEnabled().set(false);
        return;
    }
    Reminders::detach([](QPointer<SettingsController> self) -> QCoro::Task<void> {
        const bool granted = co_await Reminders::requestPermission();
        if (!AppContext::instance()) co_return;
        app().remindersEnabled().markPrompted();
        // Stored even when permission was refused, so the user's choice stays on; only the flush
        // below depends on the grant.
        app().remindersEnabled().set(true);
        if (granted) {
            co_await app().reminderScheduler().flush();
        } else if (self) {
            self->reminderDenied();
        }
    }(this));
}

void SettingsController::sendTestReminder() {
    Reminders::detach([](QPointer<SettingsController> self) -> QCoro::Task<void> {
        const bool sent = co_await Reminders::sendTest();
        if (!self) co_return;
        if (!sent) {
            self->reminderDenied();
            co_return;
        }
        const int pending = co_await Reminders::pendingCount();
        // Tested again because the screen may also have closed during this second wait.
        if (!self) co_return;
        emit self->notice(testSentText(pending), QString(), kTestSnackMs);
    }(this));
}

bool SettingsController::setReminderTime(int hour, int minute) { return app().reminderTime().setTime(hour, minute); }

void SettingsController::checkForUpdate() {
    if (checkingUpdate_) return;
    checkingUpdate_ = true;
    emit checkingUpdateChanged();
    Reminders::detach([](QPointer<SettingsController> self) -> QCoro::Task<void> {
        if (!AppContext::instance()) co_return;
        const auto outcome = co_await app().updateChecker().checkNow();
        if (!self) co_return;
        self->checkingUpdate_ = false;
        emit self->checkingUpdateChanged();
        // The other outcomes raise no toast here.
        if (outcome == UpdateChecker::Outcome::UpToDate)
            emit self->notice(tr_(QStringLiteral("settings.update_latest")), QString(), 0);
        else if (outcome == UpdateChecker::Outcome::Failed)
            emit self->notice(tr_(QStringLiteral("common.error_network")), QString(), 0);
    }(this));
}
