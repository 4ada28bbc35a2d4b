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
    void sizeBound_data();
    void sizeBound();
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

void TestKeychainStorage::sizeBound_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("kept");
    const auto fa = [](int n) { return QString(n, QChar(0x06A9)); };  // two bytes each in UTF-8
    QTest::newRow("latin at the bound") << QString(2560, QLatin1Char('a')) << true;
    QTest::newRow("latin one over") << QString(2561, QLatin1Char('a')) << false;
    QTest::newRow("persian at the bound") << fa(1280) << true;
    QTest::newRow("persian one byte over") << fa(1280) + QLatin1Char('a') << false;
    // 1,300 characters: under the bound in UTF-16 units' count, over it in bytes.
    QTest::newRow("persian counted in bytes") << fa(1300) << false;
}

void TestKeychainStorage::sizeBound() {
    QFETCH(QString, value);
    QFETCH(bool, kept);
    KeychainStorage storage(QStringLiteral("ZelvantTest-size-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = QStringLiteral("entry");
    try {
        storage.write(key, value);
    } catch (const StoreError& e) {
        if (!kept) {
            QVERIFY2(e.message().contains(QStringLiteral("at most 2560")), qPrintable(e.message()));
            return;
        }
#ifdef Q_OS_WIN
        QFAIL(qPrintable(e.message()));
#else
        QSKIP(qPrintable(QStringLiteral("no credential service here: ") + e.message()));
#endif
    }
    QVERIFY2(kept, "a value over the bound was written");
    QCOMPARE(storage.read(key), std::optional<QString>(value));
    storage.remove(key);
}

QTEST_GUILESS_MAIN(TestKeychainStorage)
#include "tst_keychain_storage.moc"
