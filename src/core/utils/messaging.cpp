/*
 * Builds Telegram and WhatsApp chat links from a phone number and opens links. Both builders
 * depend on internationalDigits() and yield nothing when it does. openLink() prefers the function
 * held by opener() and otherwise uses the desktop's handler.
 */
#include "utils/messaging.h"

#include "utils/digits.h"

#include <QDesktopServices>

const QString Messaging::kTelegramBase = QStringLiteral("https://t.me");
const QString Messaging::kWhatsappBase = QStringLiteral("https://wa.me");

namespace {

// A function-local static is built on first use; while no function has been set it tests false,
// which is what openLink() checks.
std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}

}  // namespace

std::optional<QString> Messaging::internationalDigits(const QString& phone) {
    QString d = digitsOnly(phone);
    if (d.isEmpty()) return std::nullopt;
    // The "00" prefix has to go before the national form is tested: 00989120000000 becomes
    // 989120000000. 09120000000 has 11 digits and a leading 0, so the 0 is replaced by 98, with
    // the same result. Other lengths keep their leading 0.
    if (d.startsWith(QLatin1String("00"))) d = d.mid(2);
    if (d.startsWith(QLatin1Char('0')) && d.size() == 11) d = QStringLiteral("98") + d.mid(1);
    if (d.size() > 7) return d;
    return std::nullopt;
}

std::optional<QUrl> Messaging::telegram(const QString& phone) {
    const auto digits = internationalDigits(phone);
    if (!digits) return std::nullopt;
    return QUrl(kTelegramBase + QStringLiteral("/+") + *digits);
}

std::optional<QUrl> Messaging::whatsapp(const QString& phone, const QString& message) {
    const auto digits = internationalDigits(phone);
    if (!digits) return std::nullopt;
    QUrl url(kWhatsappBase + QLatin1Char('/') + *digits);
    if (!message.isEmpty()) {
        // Fully encoded, so "+", "&" and "#" in the text survive the trip.
        url.setQuery(QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(message)),
                     QUrl::StrictMode);
    }
    return url;
}

bool Messaging::openLink(const QUrl& url) {
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

void Messaging::setLinkOpener(std::function<bool(const QUrl&)> f) {
    opener() = std::move(f);
}
