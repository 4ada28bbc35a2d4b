// Version comparison and the reading of the "app/meta" answer.
#include "update/update_checker.h"

#include <QTest>

// Qt Test pairs each function with the one of the same name ending in _data and runs it once per
// row, so the two must be renamed together and their column names must match the QFETCH names.
class TestUpdateRules : public QObject {
    Q_OBJECT

private slots:
    void compareVersions_data();
    void compareVersions();
    void readsAnswer_data();
    void readsAnswer();
    void linkForThisPlatform_data();
    void linkForThisPlatform();
};

// Each row is compared with version 1.0.0. The result is the difference at the first part that
// differs, not just a sign, and it is positive when the row's version is newer.
void TestUpdateRules::compareVersions_data() {
    QTest::addColumn<QString>("latest");
    QTest::addColumn<int>("expected");
    QTest::newRow("higher third part") << "1.0.1" << 1;
    QTest::newRow("equal") << "1.0.0" << 0;
    QTest::newRow("lower") << "0.9.9" << -1;
    QTest::newRow("two parts") << "1.0" << 0;
    QTest::newRow("fourth part ignored") << "1.0.0.7" << 0;
    // The second parts differ by 2 - 0, so the result is 2.
    QTest::newRow("second part first") << "1.2.0" << 2;
    QTest::newRow("major wins over minor") << "2.0.0" << 1;
    QTest::newRow("parts trimmed") << " 1 . 0 . 3 " << 3;
    // The x becomes 0 and equals the second part of 1.0.0, so the third part decides: 2 - 0 = 2.
    QTest::newRow("not a number counts 0") << "1.x.2" << 2;
    QTest::newRow("empty") << "" << -1;
    // The third part is "1-beta", which as a whole is not a number and counts 0, so this version
    // is not seen as newer than 1.0.0.
    QTest::newRow("beta suffix is not a number") << "1.0.1-beta" << 0;
    QTest::newRow("huge part") << "1.0.99999999999" << 0;  // not an int: 0
}

void TestUpdateRules::compareVersions() {
    QFETCH(QString, latest);
    QFETCH(int, expected);
    // The installed version comes first; swapping the arguments would turn the signs round. The
    // checker below holds it from construction and must give the same result.
    QCOMPARE(UpdateChecker::compareVersions(QStringLiteral("1.0.0"), latest), expected);
    UpdateChecker checker(QStringLiteral("1.0.0"));
    QCOMPARE(checker.compareVersions(latest), expected);
}

void TestUpdateRules::readsAnswer_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("links");
    QTest::newRow("empty object: defaults") << "{}"
                                            << "0.0.0" << false << "" << 0;
    QTest::newRow("full")
        << R"({"latest_version":"1.2.0","force_update":true,"update_message":"تازه","links":{"web":"https://x"}})"
        << "1.2.0" << true << "تازه" << 1;
    // Values are not converted between types: the text "true" does not force an update, and a list
    // in place of the links object gives no links.
    QTest::newRow("wrong types keep defaults")
        << R"({"latest_version":2,"force_update":"true","update_message":null,"links":["a"]})"
        << "0.0.0" << false << "" << 0;
    // Only the bad link is dropped, so one of the two remains.
    QTest::newRow("non-text links dropped") << R"({"links":{"web":"https://x","windows":5}})"
                                            << "0.0.0" << false << "" << 1;
    QTest::newRow("not an object") << "[1,2]"
                                   << "0.0.0" << false << "" << 0;
}

void TestUpdateRules::readsAnswer() {
    QFETCH(QString, json);
    QFETCH(QString, version);
    QFETCH(bool, force);
    QFETCH(QString, message);
    QFETCH(int, links);
    // toStdString gives UTF-8, which carries the Persian message through the parser unchanged.
    const UpdateInfo info = UpdateInfo::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(info.latestVersion, version);
    QCOMPARE(info.forceUpdate, force);
    QCOMPARE(info.updateMessage, message);
    QCOMPARE(int(info.links.size()), links);
}

// The windows link is preferred, web is the fallback, and an empty link counts as missing.
void TestUpdateRules::linkForThisPlatform_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("link");  // "-" for none
    QTest::newRow("windows first") << R"({"windows":"https://w","web":"https://web"})"
                                   << "https://w";
    QTest::newRow("empty windows falls back to web") << R"({"windows":"","web":"https://web"})"
                                                     << "https://web";
    QTest::newRow("only web") << R"({"web":"https://web"})"
                              << "https://web";
    QTest::newRow("other platforms only") << R"({"android":"https://a"})"
                                          << "-";
    QTest::newRow("both empty") << R"({"windows":"","web":""})"
                                << "-";
    QTest::newRow("none") << "{}"
                          << "-";
}

void TestUpdateRules::linkForThisPlatform() {
    QFETCH(QString, json);
    QFETCH(QString, link);
    // The row holds only the links object, so it is wrapped here to pass through the same reading
    // and filtering as a full answer.
    const UpdateInfo info = UpdateInfo::fromJson(Json{{"links", Json::parse(json.toStdString())}});
    const std::optional<QString> got = info.linkForThisPlatform();
    // The dash stands for no value at all, which keeps it apart from a link that is present but
    // empty.
    if (link == QLatin1String("-"))
        QVERIFY(!got);
    else
        QCOMPARE(got.value_or(QString()), link);
}

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_update_rules.moc"
