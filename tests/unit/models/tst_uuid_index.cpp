#include "repos/uuid_index.h"

#include <QTest>

#include <random>
#include <vector>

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

    // Every character in every place: only lower-case hex digits, and hyphens where they
    // belong, read as a canonical key; each digit lands in its own four bits. The characters
    // beyond U+00FF include ones whose low byte is a digit, a letter or a hyphen.
    void everyCharacterEverywhere() {
        const QString base = QStringLiteral("0123abcd-4567-89ef-fedc-ba9876543210");
        UuidIndex::Key reference;
        QVERIFY(UuidIndex::parse(base, reference));
        std::vector<char16_t> probes;
        for (char16_t c = 0; c < 0x250; ++c) probes.push_back(c);
        for (char16_t c : {u'\u012d', u'\u0130', u'\u0161', u'\u1066', u'\uff0d', u'\uff10',
                           u'\uff41', u'\u8030', u'\uffff', u'\u7f2d', u'\u802d', u'\u0661'})
            probes.push_back(c);
        int wrong = 0;
        for (int at = 0; at < 36; ++at) {
            const bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
            // The digit's place from the most significant bit of the 128.
            const int digit = at - (at > 8) - (at > 13) - (at > 18) - (at > 23);
            for (char16_t c : probes) {
                QString key = base;
                key[at] = QChar(c);
                int value = -1;
                if (c >= u'0' && c <= u'9') value = c - u'0';
                if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
                const bool canonical = hyphen ? c == u'-' : value >= 0;
                UuidIndex::Key bits;
                if (UuidIndex::parse(key, bits) != canonical) {
                    ++wrong;
                    continue;
                }
                if (!canonical || hyphen) continue;
                UuidIndex::Key expected = reference;
                std::uint64_t& word = digit < 16 ? expected.hi : expected.lo;
                const int shift = 4 * (15 - digit % 16);
                word = (word & ~(std::uint64_t(0xF) << shift)) | (std::uint64_t(value) << shift);
                if (!(bits == expected)) ++wrong;
            }
        }
        QCOMPARE(wrong, 0);
    }

    // A key that is only a prefix or sits in a longer text is no canonical key.
    void lengthMatters() {
        const QString full = QStringLiteral("0123abcd-4567-89ef-fedc-ba9876543210");
        UuidIndex::Key bits;
        QVERIFY(!UuidIndex::parse(QStringView(full).first(35), bits));
        QVERIFY(!UuidIndex::parse(full + u'0', bits));
        // A view into a longer text reads only its own characters.
        const QString longer = full + QStringLiteral("-and-more");
        QVERIFY(UuidIndex::parse(QStringView(longer).first(36), bits));
    }

    // A position holds one key: a second key put at the same position replaces the first,
    // which is then not found, also after the table grew.
    void positionTakenByAnotherKey() {
        UuidIndex index;
        const QString a = QStringLiteral("aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa");
        const QString b = QStringLiteral("bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb");
        index.insert(a, 5);
        index.insert(b, 5);
        QCOMPARE(index.find(a), qsizetype(-1));
        QCOMPARE(index.find(b), qsizetype(5));
        index.reserve(1000);
        QCOMPARE(index.find(a), qsizetype(-1));
        QCOMPARE(index.find(b), qsizetype(5));
        index.insert(a, 6);
        QCOMPARE(index.find(a), qsizetype(6));
        QCOMPARE(index.find(b), qsizetype(5));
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
