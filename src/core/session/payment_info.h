#pragma once

#include "session/user_profile.h"

#include <QList>
#include <QPair>
#include <QString>

// The user's own details for receiving money, as documents and reminder messages print them.
struct PaymentInfo {
    QString holderName;
    QString bankName;
    QString cardNumber;
    QString sheba;

    static PaymentInfo fromProfile(const std::optional<UserProfile>& user);

    // (label translation key, value) for each filled field, in print order.
    QList<QPair<QString, QString>> rows() const;

    static QString groupCard(const QString& text);
    static QString formatSheba(const QString& text);

    bool operator==(const PaymentInfo&) const = default;
};
