/*
 * Checks an index that maps text keys to positions and answers -1 for a key it does not hold. The
 * data-driven test first asks parse() whether a key fits in 128 bits, then inserts it between two
 * plain UUIDs and looks it up, so text that parse() turns down must be found just as well. A bulk
 * run then compares 20,000 lookups with the insertion order and repeats one key.
 */
#include "repos/uuid_index.h"

#include <QTest>

#include <random>

// Every stored key is found at its own position, whatever its form; absent keys are not.
class TestUuidIndex : public QObject {
    Q_OBJECT

private slots:
    void keysOfEveryForm_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("compact");  // held as 128 bits
        QTest::newRow("canonical") << "3f2b8c1e-9d4a-4b7e-8c21-0a1b2c3d4e5f" << true;
        QTest::newRow("all zero") << "00000000-0000-0000-0000-000000000000" << true;
        QTest::newRow("all f") << "ffffffff-ffff-ffff-ffff-ffffffffffff" << true;
        QTest::newRow("upper case") << "3F2B8C1E-9D4A-4B7E-8C21-0A1B2C3D4E5F" << false;
        QTest::newRow("braces") << "{3f2b8c1e-9d4a-4b7e-8c21-0a1b2c3d4e5f}" << false;
        QTest::newRow("no dashes") << "3f2b8c1e9d4a4b7e8c210a1b2c3d4e5f" << false;
        // Still 36 characters with four dashes, so neither the length nor the number of dashes
        // settles the form; their places do.
        QTest::newRow("dash moved") << "3f2b8c1e9-d4a-4b7e-8c21-0a1b2c3d4e5f" << false;
        QTest::newRow("not hex") << "3f2b8c1e-9d4a-4b7e-8c21-0a1b2c3d4e5g" << false;
        // The first character is a digit in Unicode but lies outside 0-9, so a digit test that
        // accepts other scripts would wrongly pack this key.
        QTest::newRow("Persian digits") << "۳f2b8c1e-9d4a-4b7e-8c21-0a1b2c3d4e5f" << false;
        QTest::newRow("short id") << "client-7" << false;
        QTest::newRow("empty") << "" << false;
    }
    void keysOfEveryForm() {
        QFETCH(QString, key);
        QFETCH(bool, compact);
        UuidIndex::Key bits;
        QCOMPARE(UuidIndex::parse(key, bits), compact);

        UuidIndex index;
        index.reserve(3);
        index.insert("aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa", 0);
        index.insert(key, 1);
        index.insert("bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb", 2);
        QCOMPARE(index.find(key), qsizetype(1));
        // Case is part of the key: the other case is a different record.
        if (key.toLower() != key) QCOMPARE(index.find(key.toLower()), qsizetype(-1));
        // The all-zero and empty keys look the same in both cases, so the lookup is skipped for
        // them: it would rightly answer 1.
        if (key.toUpper() != key) QCOMPARE(index.find(key.toUpper()), qsizetype(-1));
        QCOMPARE(index.find(u"cccccccc-cccc-4ccc-8ccc-cccccccccccc"), qsizetype(-1));
        QCOMPARE(index.find(u"unknown"), qsizetype(-1));
    }

    void bitsInTextOrder() {
        UuidIndex::Key bits;
        // Without dashes this is 0123456789abcdef twice; in each half the leftmost digit must land
        // in the highest four bits.
        QVERIFY(UuidIndex::parse(u"01234567-89ab-cdef-0123-456789abcdef", bits));
        QCOMPARE(bits.hi, 0x0123456789abcdefULL);
        QCOMPARE(bits.lo, 0x0123456789abcdefULL);
    }

    // Growing from empty well past the reserved size keeps every key, and a repeated key
    // answers its last position.
    void manyKeysAndRepeats() {
        // A fixed seed gives the same keys on each run, so a failure can be repeated.
        std::mt19937_64 rng(7);
        QStringList keys;
        for (int i = 0; i < 20000; ++i) {
            const quint64 a = rng(), b = rng();
            // Zero padding holds the groups at 8-4-4-4-12: 0xab in the second group becomes 00ab.
            keys << QStringLiteral("%1-%2-%3-%4-%5")
                        .arg(a >> 32, 8, 16, QLatin1Char('0'))
                        .arg((a >> 16) & 0xffff, 4, 16, QLatin1Char('0'))
                        .arg(a & 0xffff, 4, 16, QLatin1Char('0'))
                        .arg(b >> 48, 4, 16, QLatin1Char('0'))
                        .arg(b & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
        }
        UuidIndex index;
        for (int i = 0; i < keys.size(); ++i) index.insert(keys[i], i);
        index.insert(keys[10], 99999);
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(index.find(keys[i]), qsizetype(i == 10 ? 99999 : i));
        QCOMPARE(UuidIndex().find(keys[0]), qsizetype(-1));
    }
};

QTEST_GUILESS_MAIN(TestUuidIndex)
#include "tst_uuid_index.moc"
