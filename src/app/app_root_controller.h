#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class Localization;
class SessionController;

// The root view's state and its reactions to the platform: font by language, text scale,
// the lock overlay, the lifecycle mapping and the once-per-run update check.
class AppRootController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY languageChanged)
    Q_PROPERTY(double bodyLineHeight READ bodyLineHeight NOTIFY languageChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool lockOverlay READ lockOverlay NOTIFY lockOverlayChanged)
    Q_PROPERTY(QString localeKey READ localeKey NOTIFY languageChanged)

public:
    enum class Lifecycle { Resumed, Inactive, Hidden, Paused, Detached };
    Q_ENUM(Lifecycle)

    // Seams filled by the app lock, reminders, sync and update check.
    struct Hooks {
        std::function<void()> appLockBackground;
        std::function<void()> appLockResume;
        std::function<void()> flushReminders;
        std::function<void()> syncIfStale;
        std::function<void()> updateCheck;
    };

    AppRootController(Localization& l10n, SessionController& session, QObject* parent = nullptr);

    static AppRootController* instance();

    QString fontFamily() const;
    double bodyLineHeight() const;
    QString localeKey() const;
    double textScale() const { return textScale_; }
    void setSystemTextScale(std::optional<double> scale);

    bool lockOverlay() const;
    void setLocked(bool locked);  // the app lock's locked flag

    Hooks& hooks() { return hooks_; }

    Q_INVOKABLE void handleLifecycle(Lifecycle event);
    Q_INVOKABLE void firstFrameShown();
    Q_INVOKABLE static bool isWide(qreal width);

    static constexpr int kUpdateCheckDelayMs = 2000;

signals:
    void languageChanged();
    void textScaleChanged();
    void lockOverlayChanged();
    void popToFirstRoute();

private:
    Localization& l10n_;
    SessionController& session_;
    Hooks hooks_;
    double textScale_ = 1.0;
    bool locked_ = false;
    bool updateCheckArmed_ = false;
    QTimer updateTimer_;
};
