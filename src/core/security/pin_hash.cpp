/*
 * Makes and checks the PIN verifier. newSalt and hash produce the two texts to store; a check
 * hashes the typed PIN with the stored salt and passes both digests to constantTimeEquals.
 */
#include "security/pin_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <openssl/crypto.h>

namespace PinHash {

QString newSalt() {
    QByteArray bytes(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    // Base64url is plain ASCII without ":", so the text survives Latin-1 and cannot blur the
    // separator in hash().
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString hash(const QString& salt, const QString& pin) {
    const QByteArray input = (salt + QLatin1Char(':') + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

bool constantTimeEquals(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // CRYPTO_memcmp takes one length for both buffers, so unequal sizes must leave here.
    if (x.size() != y.size()) return false;  // the length of a hex digest is no secret
    return CRYPTO_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
}

bool isValidPin(const QString& pin) {
    if (pin.size() != 4) return false;
    for (QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace PinHash
