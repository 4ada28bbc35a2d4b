/*
 * Turns a profile into JSON and back under the same keys. Reading is lenient: a missing or wrongly
 * typed member leaves its default and never fails the whole profile.
 */
#include "session/user_profile.h"

using Json = nlohmann::ordered_json;

namespace {
// Missing, null and non-text members give the fallback, but an empty text is kept: an empty
// "locale" stays empty and doesn't become "fa".
QString text(const Json& map, const char* key, const QString& fallback = {}) {
    auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return fallback;
    return QString::fromStdString(it->get<std::string>());
}
}  // namespace

// Trimming drops the joining space when a name is missing: "Sara" and "" give "Sara".
QString UserProfile::fullName() const { return (firstName + QLatin1Char(' ') + lastName).trimmed(); }

UserProfile UserProfile::fromMap(const Json& map) {
    UserProfile p;
    if (!map.is_object()) return p;
    if (auto it = map.find("id"); it != map.end() && it->is_number_integer()) p.id = it->get<qint64>();
    p.firstName = text(map, "first_name");
    p.lastName = text(map, "last_name");
    p.mobile = text(map, "mobile");
    p.email = text(map, "email");
    p.locale = text(map, "locale", QStringLiteral("fa"));
    if (auto it = map.find("job_title"); it != map.end() && it->is_string())
        p.jobTitle = QString::fromStdString(it->get<std::string>());
    if (auto it = map.find("two_factor_enabled"); it != map.end() && it->is_boolean())
        p.twoFactorEnabled = it->get<bool>();
    p.bankHolderName = text(map, "bank_holder_name");
    p.bankName = text(map, "bank_name");
    p.bankCardNumber = text(map, "bank_card_number");
    p.bankSheba = text(map, "bank_sheba");
    return p;
}

Json UserProfile::toMap() const {
    Json out = Json::object();
    out["id"] = id;
    out["first_name"] = firstName.toStdString();
    out["last_name"] = lastName.toStdString();
    out["mobile"] = mobile.toStdString();
    out["email"] = email.toStdString();
    out["locale"] = locale.toStdString();
    // No title is written as null, which fromMap reads back as no title; an empty title comes back
    // as an empty text.
    out["job_title"] = jobTitle ? Json(jobTitle->toStdString()) : Json(nullptr);
    out["two_factor_enabled"] = twoFactorEnabled;
    out["bank_holder_name"] = bankHolderName.toStdString();
    out["bank_name"] = bankName.toStdString();
    out["bank_card_number"] = bankCardNumber.toStdString();
    out["bank_sheba"] = bankSheba.toStdString();
    return out;
}
