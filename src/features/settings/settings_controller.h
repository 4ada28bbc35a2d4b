#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The settings screen's rules: the profile card, the language choice, the reminder controls,
// the manual update check and the sign-out question. Results the screen shows as a toast come
// back through `notice`, already translated.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initial READ initial NOTIFY profileChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY profileChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY profileChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(QString reminderTimeText READ reminderTimeText NOTIFY reminderTimeChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool checkingUpdate READ checkingUpdate NOTIFY checkingUpdateChanged)
    Q_PROPERTY(bool preparingSignOut READ preparingSignOut NOTIFY preparingSignOutChanged)

public:
    static constexpr int kDeniedSnackMs = 8000;
    static constexpr int kUnavailableSnackMs = 10000;
    static constexpr int kTestSnackMs = 6000;

    explicit SettingsController(QObject* parent = nullptr);

    QString initial() const;
    QString fullName() const;
    QString subtitle() const;
    QString language() const;
    QString languageName() const;
    QVariantList languages() const;
    QString reminderTimeText() const;
    QString version() const;
    bool checkingUpdate() const { return checkingUpdate_; }
    bool preparingSignOut() const { return preparingSignOut_; }

    // Another language switches the interface at once and then tells the server, whose
    // failure is ignored; the current one changes nothing and sends nothing. True when it
    // switched.
    Q_INVOKABLE QString languageNameOf(const QString& code) const;
    Q_INVOKABLE bool chooseLanguage(const QString& code);
    // The sign-out question; it also says how many changes have not reached the server, which
    // the sign-out would lose with the local store.
    Q_INVOKABLE QString logoutQuestion() const;
    // A last push first, then signOutAsked with the question (counting what is still unsent),
    // so that the user can go back before anything is lost.
    Q_INVOKABLE void prepareSignOut();
    // Through the session, which crosses the session boundary when the stage changes.
    Q_INVOKABLE void signOut();

    Q_INVOKABLE void setReminders(bool on);
    Q_INVOKABLE void sendTestReminder();
    Q_INVOKABLE bool setReminderTime(int hour, int minute);
    Q_INVOKABLE void checkForUpdate();

    // The letter of the profile card when the first name is empty.
    static QString initialOf(const QString& firstName);

signals:
    void profileChanged();
    void languageChanged();
    void reminderTimeChanged();
    void checkingUpdateChanged();
    void preparingSignOutChanged();
    void signOutAsked(const QString& question);
    // A toast: the text, an optional action ("open_settings" or ""), how long.
    void notice(const QString& message, const QString& action, int durationMs);

private:
    bool preparingSignOut_ = false;
    void reminderDenied();

    bool checkingUpdate_ = false;
};
