/*
 * Turns language, session, text scale and lifecycle changes into properties and signals for the
 * root view. Font, line height and locale key are computed from the current language on each read,
 * while the text scale and locked flag are stored. Outside services are reached through hooks,
 * which are tested before each call, so an unset one is skipped. The constructor connects the
 * signals and prepares the update timer, which firstFrameShown() later starts.
 */
#include "app_root_controller.h"

#include "session/session_controller.h"
#include "system_text_scale.h"
#include "theme/theme.h"
#include "utils/adaptive.h"
#include "utils/localization.h"

namespace {
AppRootController* gRoot = nullptr;
}

AppRootController::AppRootController(Localization& l10n, SessionController& session, QObject* parent)
    : QObject(parent), l10n_(l10n), session_(session) {
    gRoot = this;
    connect(&l10n_, &Localization::languageChanged, this, &AppRootController::languageChanged);
    // lockOverlay() depends on the session as well as on locked_, so a session change must also
    // announce it, or bindings would keep the old value.
    connect(&session_, &SessionController::stateChanged, this, &AppRootController::lockOverlayChanged);
    connect(&session_, &SessionController::leftAuthenticated, this, &AppRootController::popToFirstRoute);
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(kUpdateCheckDelayMs);
    // The hook is looked up when the timer fires, so it may be filled in after construction.
    connect(&updateTimer_, &QTimer::timeout, this, [this] {
        if (hooks_.updateCheck) hooks_.updateCheck();
    });
    SystemTextScale::read(this, [this](std::optional<double> scale) { setSystemTextScale(scale); });
}

AppRootController* AppRootController::instance() { return gRoot; }

QString AppRootController::fontFamily() const { return Theme::fontFamily(l10n_.language()); }

double AppRootController::bodyLineHeight() const { return Theme::bodyLineHeight(fontFamily()); }

QString AppRootController::localeKey() const { return QStringLiteral("locale-") + l10n_.language(); }

void AppRootController::setSystemTextScale(std::optional<double> scale) {
    const double clamped = Theme::clampTextScale(scale);
    // The clamped values are compared, so two different system scales that clamp to the same
    // number emit nothing.
    if (qFuzzyCompare(clamped, textScale_)) return;
    textScale_ = clamped;
    emit textScaleChanged();
}

// A lock set while signed out stays hidden: locked_ is true but this returns false until the
// session is authenticated.
bool AppRootController::lockOverlay() const { return locked_ && session_.isAuthenticated(); }

void AppRootController::setLocked(bool locked) {
    if (locked_ == locked) return;
    locked_ = locked;
    emit lockOverlayChanged();
}

void AppRootController::handleLifecycle(Lifecycle event) {
    switch (event) {
        case Lifecycle::Paused:
        case Lifecycle::Hidden:
            // Paused and Hidden share this branch, so if the platform reports both on one trip to
            // the background, these hooks run twice and must tolerate it.
            if (hooks_.appLockBackground) hooks_.appLockBackground();
            if (hooks_.flushReminders) hooks_.flushReminders();
            break;
        case Lifecycle::Resumed:
            // The app lock reacts first, before reminders are flushed and a sync may start.
            if (hooks_.appLockResume) hooks_.appLockResume();
            if (hooks_.flushReminders) hooks_.flushReminders();
            if (session_.isAuthenticated() && hooks_.syncIfStale) hooks_.syncIfStale();
            break;
        case Lifecycle::Inactive:
        case Lifecycle::Detached:
            break;
    }
}

void AppRootController::firstFrameShown() {
    // Later calls return here, so they neither restart a running countdown nor cause a second
    // check.
    if (updateCheckArmed_) return;
    updateCheckArmed_ = true;
    updateTimer_.start();
}

bool AppRootController::isWide(qreal width) { return Adaptive::isWide(width); }
