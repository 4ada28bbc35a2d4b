/*
 * Turns an exception from a failed request into a translation key and then into the sentence the
 * user reads. authErrorMessage takes its key from authErrorKey, and only for "auth.resend_wait"
 * does it also call authWaitSeconds to fill the seconds placeholder. The exception's type is
 * tested first: anything that is not an ApiException reads as a network error.
 */
#include "session/auth_errors.h"

#include "api/api_exception.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <algorithm>

namespace {
// The server's code window when the answer says nothing about how long to wait.
constexpr int kResendWaitSeconds = 90;

// The whole entry as text, so a list of messages is searched as one.
std::optional<QString> errorsEntry(const ApiException& e, const char* field) {
    if (!e.data() || !e.data()->is_object()) return std::nullopt;
    auto errors = e.data()->find("errors");
    if (errors == e.data()->end() || !errors->is_object()) return std::nullopt;
    auto entry = errors->find(field);
    if (entry == errors->end()) return std::nullopt;
    // An entry that is null or an empty list still counts as present, since dump() gives "null" or
    // "[]".
    return QString::fromStdString(entry->is_string() ? entry->get<std::string>() : entry->dump());
}
}  // namespace

// How long the server asks to wait: its Retry-After, a "retry_after" member of the answer, or
// the code window.
int authWaitSeconds(const std::exception& error) {
    const auto* e = dynamic_cast<const ApiException*>(&error);
    if (e && e->retryAfterSeconds() && *e->retryAfterSeconds() > 0) return *e->retryAfterSeconds();
    // Only a positive JSON integer counts; "120" as a string or 1.5 falls through to the default.
    // The value is cut to 86400 while still 64 bits wide, so narrowing to int cannot overflow.
    if (e && e->data() && e->data()->is_object())
        if (auto it = e->data()->find("retry_after");
            it != e->data()->end() && it->is_number_integer() && it->get<long long>() > 0)
            return int(std::min<long long>(it->get<long long>(), 86400));
    return kResendWaitSeconds;
}

QString authErrorKey(const std::exception& error) {
    const auto* e = dynamic_cast<const ApiException*>(&error);
    if (!e) return QStringLiteral("common.error_network");
    const QString& m = e->message();
    if (m == QLatin1String("invalid_credentials")) return QStringLiteral("auth.invalid_credentials");
    if (m == QLatin1String("invalid_code")) return QStringLiteral("auth.invalid_code");
    if (m == QLatin1String("account_disabled")) return QStringLiteral("auth.account_disabled");
    if (m == QLatin1String("too_many_requests")) return QStringLiteral("auth.resend_wait");
    if (m == QLatin1String("invalid_current_password")) return QStringLiteral("auth.invalid_current_password");
    if (m == QLatin1String("invalid_password")) return QStringLiteral("auth.invalid_password");
    // The email entry is judged twice: "taken" wins here, while any other email complaint waits
    // until mobile and password have been looked at. A malformed email sent with a weak password
    // therefore reports the password.
    const auto email = errorsEntry(*e, "email");
    if (email && email->contains(QLatin1String("taken"))) return QStringLiteral("auth.email_taken");
    if (const auto mobile = errorsEntry(*e, "mobile"))
        return mobile->contains(QLatin1String("taken")) ? QStringLiteral("auth.mobile_taken")
                                                        : QStringLiteral("auth.invalid_mobile");
    if (errorsEntry(*e, "password")) return QStringLiteral("auth.weak_password");
    if (email) return QStringLiteral("auth.invalid_email");
    // A status code means the server answered, so an unrecognised refusal is not blamed on the
    // network.
    if (e->statusCode()) return QStringLiteral("common.error_failed");
    return QStringLiteral("common.error_network");
}

QString authErrorMessage(const std::exception& error) {
    const QString key = authErrorKey(error);
    const Localization& l10n = Localization::instance();
    if (key != QLatin1String("auth.resend_wait")) return l10n.t(key);
    // Persian digits when the sentence itself is written in Arabic script.
    const QString pattern = l10n.t(key);
    bool arabicScript = false;
    // One character from U+0600 to U+06FF is enough, so the digits follow the translated sentence
    // itself.
    for (QChar c : pattern) arabicScript = arabicScript || (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF);
    const QString seconds = QString::number(authWaitSeconds(error));
    return l10n.t(key, {{QStringLiteral("seconds"), arabicScript ? Formats::faDigits(seconds) : seconds}});
}
