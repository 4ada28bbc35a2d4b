#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// A stored phone number as messenger chat links. The two chat-link addresses are configuration
// of the program, not of the user.
class Messaging {
public:
    Messaging() = delete;

    static const QString kTelegramBase;  // "https://t.me"
    static const QString kWhatsappBase;  // "https://wa.me"

    // Digits with the country code, for an Iranian number written nationally (0 and ten
    // digits); none when seven digits or fewer are left.
    static std::optional<QString> internationalDigits(const QString& phone);
    static bool canMessage(const QString& phone) { return internationalDigits(phone).has_value(); }
    static std::optional<QUrl> telegram(const QString& phone);
    // The message travels in the link, percent-encoded.
    static std::optional<QUrl> whatsapp(const QString& phone, const QString& message = {});

    // Hands a link to the system (an external application); false when it refused. Tests put
    // their own in place; null restores the system's.
    static bool openLink(const QUrl& url);
    static void setLinkOpener(std::function<bool(const QUrl&)> opener);
};
