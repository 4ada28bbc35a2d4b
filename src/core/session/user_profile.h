#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The signed-in user as the server describes it and as the "user" setting stores it.
struct UserProfile {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString mobile;
    QString email;
    QString locale = QStringLiteral("fa");
    std::optional<QString> jobTitle;
    bool twoFactorEnabled = false;
    QString bankHolderName;
    QString bankName;
    QString bankCardNumber;
    QString bankSheba;

    QString fullName() const;

    static UserProfile fromMap(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toMap() const;

    bool operator==(const UserProfile&) const = default;
};
