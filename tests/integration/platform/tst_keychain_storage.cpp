// KeychainStorage against the real credential service. Windows' Credential Manager keeps an
// entry under its key alone, machine-wide per user, so two services' keys must not meet.
#include "db/store_error.h"
#include "keychain_storage.h"

#include <QTest>
#include <QUuid>

class TestKeychainStorage : public QObject {
    Q_OBJECT

private slots:
    void servicesKeepTheirOwnEntries();
};

void TestKeychainStorage::servicesKeepTheirOwnEntries() {
    // Names of their own, so a failed run leaves nothing another run or the program reads.
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainStorage a(QStringLiteral("ZelvantTest-a-") + tag);
    KeychainStorage b(QStringLiteral("ZelvantTest-b-") + tag);
    const QString key = QStringLiteral("store_key");
    // A store key is 44 characters of base64; a session's tokens run to a few hundred.
    const QString valueA = QStringLiteral("کلید ") + QString(600, QLatin1Char('a'));
    const QString valueB = QStringLiteral("b-value");
    try {
        a.write(key, valueA);
    } catch (const StoreError& e) {
#ifdef Q_OS_WIN
        QFAIL(qPrintable(e.message()));
#else
        QSKIP(qPrintable(QStringLiteral("no credential service here: ") + e.message()));
#endif
    }
    QCOMPARE(a.read(key), std::optional<QString>(valueA));
    QCOMPARE(b.read(key), std::nullopt);
    b.write(key, valueB);
    QCOMPARE(a.read(key), std::optional<QString>(valueA));
    QCOMPARE(b.read(key), std::optional<QString>(valueB));

    a.write(key, valueB);  // an overwrite replaces
    QCOMPARE(a.read(key), std::optional<QString>(valueB));
    a.remove(key);
    QCOMPARE(a.read(key), std::nullopt);
    QCOMPARE(b.read(key), std::optional<QString>(valueB));
    b.remove(key);
    b.remove(key);  // removing what is gone is no error
    QCOMPARE(b.read(key), std::nullopt);
}

QTEST_GUILESS_MAIN(TestKeychainStorage)
#include "tst_keychain_storage.moc"
