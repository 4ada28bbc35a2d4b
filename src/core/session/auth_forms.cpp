/*
 * Checks sign-in fields, builds the login banner and runs the resend countdown. The field rules
 * are plain functions of their arguments. The countdown stores a deadline in milliseconds, and
 * each tick works out the seconds left from it instead of subtracting one. Tick interval and clock
 * are shared by the whole process.
 */
#include "session/auth_forms.h"

#include "utils/digits.h"
#include "utils/localization.h"

#include <algorithm>
#include <chrono>

namespace {
int gTickIntervalMs = 1000;
std::function<qint64()>& clockFn() {
    static std::function<qint64()> fn;
    return fn;
}
qint64 nowMs() {
    if (clockFn()) return clockFn()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}

namespace AuthForms {

QString emailError(const QString& email) {
    return email.contains(QLatin1Char('@')) ? QString() : QStringLiteral("auth.invalid_email");
}

QString requiredError(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("common.required_field") : QString();
}

QString loginPasswordError(const QString& password) {
    return password.isEmpty() ? QStringLiteral("common.required_field") : QString();
}

QString newPasswordError(const QString& password) {
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two.
    return password.size() >= kMinPasswordLength ? QString() : QStringLiteral("auth.weak_password");
}

QString confirmError(const QString& password, const QString& confirm) {
    return password == confirm ? QString() : QStringLiteral("auth.passwords_mismatch");
}

QString mobileError(const QString& mobile) {
    // The normalised number is only tested, not handed back; a caller that needs that form must
    // normalise again.
    return isValidMobile(normalizeMobile(mobile)) ? QString()
                                                  : QStringLiteral("auth.invalid_mobile");
}

QString codeDigits(const QString& text) {
    // Filtering comes before cutting: "12-34 56" gives 123456, while cutting first would leave
    // 1234.
    return digitsOnly(text).left(kCodeLength);
}

QString codeError(const QString& code) {
    // QChar::isDigit would also accept Persian digits; comparing with 0 to 9 refuses them, so
    // typed text should go through codeDigits first.
    const bool ok =
        code.size() == kCodeLength &&
        std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return ok ? QString() : QStringLiteral("auth.invalid_code");
}

QString resetCodeError(const QString& code) {
    return code.trimmed().size() == kCodeLength ? QString() : QStringLiteral("auth.invalid_code");
}

QString noticeText(const std::optional<QString>& notice) {
    if (!notice) return {};
    const Localization& l10n = Localization::instance();
    const QString disabled = l10n.t(QStringLiteral("auth.account_disabled"));
    if (notice->isEmpty()) return disabled;
    return disabled + QLatin1Char('\n') + l10n.t(QStringLiteral("auth.blocked_reason")) +
           QStringLiteral(": ") + *notice;
}

}  // namespace AuthForms

ResendCountdown::ResendCountdown(QObject* parent) : QObject(parent) {
    timer_.setInterval(gTickIntervalMs);
    // Qt's default coarse timer may be 5% off, about 50 ms in a second, enough to make the display
    // visibly uneven.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ResendCountdown::tick);
}

void ResendCountdown::start() {
    startFor(kSeconds);
}

void ResendCountdown::startFor(int seconds) {
    if (seconds <= 0) return finish();
    seconds = std::min(seconds, kMaxSeconds);
    timer_.stop();
    deadlineMs_ = nowMs() + qint64(seconds) * 1000;
    remaining_ = seconds;
    // The timer starts before the signal, so a slot that reads running() already sees true.
    timer_.start();
    emit remainingChanged();
}

void ResendCountdown::stop() {
    // Unlike finish(), this keeps the seconds left as they stand, and an idle countdown sends no
    // signal.
    if (!timer_.isActive()) return;
    timer_.stop();
    emit remainingChanged();
}

void ResendCountdown::finish() {
    timer_.stop();
    remaining_ = 0;
    emit remainingChanged();
}

void ResendCountdown::tick() {
    if (remaining_ <= 0) return;
    const qint64 left = std::max<qint64>(0, deadlineMs_ - nowMs());
    // Rounds up, so 0 appears only once the deadline is reached: 1 ms left shows 1, and 84800 ms
    // shows 85.
    const int next = int((left + 999) / 1000);
    // A tick that lands within the same second changes nothing and stays silent.
    if (next == remaining_) return;
    remaining_ = next;
    if (remaining_ == 0) timer_.stop();
    emit remainingChanged();
}

void ResendCountdown::setTickIntervalMs(int ms) {
    gTickIntervalMs = ms;
}

void ResendCountdown::setClock(std::function<qint64()> nowMs) {
    // A running countdown keeps the deadline it took from the previous clock, so set the clock
    // before starting one.
    clockFn() = std::move(nowMs);
}
