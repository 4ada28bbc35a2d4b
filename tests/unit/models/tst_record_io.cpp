/*
 * Checks how record fields are read from JSON and written back: dates, instants, texts, numbers,
 * booleans, lists, enum names and uuids. Two tables drive most of it; parse sends a text through
 * parseIso8601 and formats the result again, and values picks a reader by its kind and turns the
 * outcome into text. Plain dates stay in local time and are written without a zone, while instants
 * are written in UTC. Some expected values need the local zone to be Tehran, 3:30 ahead of UTC.
 */
#include "models/record_io.h"
#include "test_support.h"

#include <QTest>

using namespace RecordIo;

// Local fields of a parsed date, or the UTC form of a zoned one.
static QString shown(const std::optional<QDateTime>& t) {
    // Gives a failed parse a text of its own, so the table can expect it like any other result.
    if (!t) return QStringLiteral("none");
    return QString::fromStdString(formatIsoDate(*t));
}

// There is no shared state between the tests; those that depend on the present time create their
// own FakeClock.
class TestRecordIo : public QObject {
    Q_OBJECT

private slots:
    // The ending of the expected text is part of the check: without Z the result is local time,
    // with Z it was converted to UTC. "none" means that the text must be refused.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date") << "2025-03-21"
                              << "2025-03-21T00:00:00.000";
        QTest::newRow("date without hyphens") << "20250321"
                                              << "2025-03-21T00:00:00.000";
        QTest::newRow("hour only") << "2025-03-21T10"
                                   << "2025-03-21T10:00:00.000";
        QTest::newRow("space separator") << "2025-03-21 10:30"
                                         << "2025-03-21T10:30:00.000";
        QTest::newRow("seconds") << "2025-03-21T10:30:15"
                                 << "2025-03-21T10:30:15.000";
        // The fraction is a decimal part and not a count of milliseconds, so .5 is 500 ms and not
        // 5.
        QTest::newRow("short fraction") << "2025-03-21T10:30:15.5"
                                        << "2025-03-21T10:30:15.500";
        // A comma is accepted in place of the point, and digits after the third are dropped.
        QTest::newRow("microseconds cut to ms") << "2025-03-21T10:30:15,123456"
                                                << "2025-03-21T10:30:15.123";
        QTest::newRow("compact time") << "20250321T103015"
                                      << "2025-03-21T10:30:15.000";
        // What formatIsoDate writes must be readable again, or saved records would lose their
        // dates.
        QTest::newRow("our own form") << "2025-03-21T00:00:00.000"
                                      << "2025-03-21T00:00:00.000";
        QTest::newRow("Z stays that instant") << "2025-03-21T10:30:00Z"
                                              << "2025-03-21T10:30:00.000Z";
        QTest::newRow("lower-case z") << "2025-03-21T10:30:00z"
                                      << "2025-03-21T10:30:00.000Z";
        // 10:30 minus 3:30 gives 07:00 UTC.
        QTest::newRow("positive offset") << "2025-03-21T10:30:00+03:30"
                                         << "2025-03-21T07:00:00.000Z";
        // A negative offset is added back: 22:30 plus 5 hours is 03:30 on the next day, so the
        // date moves too.
        QTest::newRow("negative offset without colon") << "2025-03-21T22:30:00-0500"
                                                       << "2025-03-22T03:30:00.000Z";
        QTest::newRow("offset hours, space before") << "2025-03-21T10:30:00 +03"
                                                    << "2025-03-21T07:30:00.000Z";
        QTest::newRow("leap day") << "2024-02-29"
                                  << "2024-02-29T00:00:00.000";
        QTest::newRow("empty") << ""
                               << "none";
        QTest::newRow("words") << "tomorrow"
                               << "none";
        QTest::newRow("one-digit month") << "2025-3-21"
                                         << "none";
        // Refused, not carried over into March. Together with the leap day above, this shows that
        // the real length of the month is checked.
        QTest::newRow("no such day") << "2025-02-30"
                                     << "none";
        QTest::newRow("month 13") << "2025-13-01"
                                  << "none";
        QTest::newRow("hour 25") << "2025-03-21T25:00"
                                 << "none";
        // A zone is accepted only after a time.
        QTest::newRow("zone without time") << "2025-03-21Z"
                                           << "none";
        // Offset hours need two digits; compare +03 above.
        QTest::newRow("one-digit offset") << "2025-03-21T10:30:00+3"
                                          << "none";
        // The whole text has to match, so a valid beginning is not enough.
        QTest::newRow("trailing text") << "2025-03-21T10:30:00Zjunk"
                                       << "none";
        QTest::newRow("empty fraction") << "2025-03-21T10:30:15."
                                        << "none";
        // Both hyphens or neither; a date that mixes the two forms is refused.
        QTest::newRow("mixed hyphens") << "2025-0321"
                                       << "none";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Comparing the formatted text checks the fields and the kind of time together; comparing
        // two QDateTime values would only tell whether they are the same instant.
        QCOMPARE(shown(parseIso8601(text.toStdString())), expected);
    }

    // A day picked on a form must stay that day. Written in UTC, midnight in Tehran on 21 March
    // would be 20:30 on 20 March, and the stored date would be one day off.
    void localDateRoundTrip() {
        // 21 March 2025 as entered on a form: local midnight, written without zone.
        const QDateTime entered = QDate(2025, 3, 21).startOfDay();
        const Json m = {{"d", Json(formatIsoDate(entered))}};
        QCOMPARE(m["d"].get<std::string>(), std::string("2025-03-21T00:00:00.000"));
        const auto back = optDate(m, "d");
        QVERIFY(back);
        QCOMPARE(*back, entered);
        QCOMPARE(back->date(), QDate(2025, 3, 21));
        // Equal instants could still differ in their time spec, so this is checked separately.
        QCOMPARE(back->timeSpec(), Qt::LocalTime);
    }

    // Unlike plain dates, instants are turned into local time when read, whatever zone they were
    // written with, and go back to UTC when written: 06:30Z is read as 10:00 and written as
    // 06:30Z.
    void instantsAreReadAsLocalAndWrittenInUtc() {
        const Json m = {{"at", "2025-03-21T06:30:00.000Z"}, {"off", "2025-03-21T10:00:00+03:30"}};
        const auto at = optInstant(m, "at");
        QVERIFY(at);
        QCOMPARE(at->timeSpec(), Qt::LocalTime);
        QCOMPARE(at->time(), QTime(10, 0));  // Tehran is 3:30 ahead
        QCOMPARE(formatIsoInstant(*at), std::string("2025-03-21T06:30:00.000Z"));
        // 10:00 at +03:30 is also 06:30 UTC, so both spellings give the same instant.
        QCOMPARE(*optInstant(m, "off"), *at);
        // An instant written without zone is local time.
        const Json local = {{"at", "2025-03-21T10:00:00.000"}};
        QCOMPARE(*optInstant(local, "at"), *at);
    }

    void unparsableDatesTakeTheirDefault() {
        // A fixed clock lets the "or now" fallbacks be compared to the millisecond.
        FakeClock clock(1'700'000'000'000);
        const Json m = {{"d", "not a date"}};
        // A text that can't be parsed counts as no date and does not throw; only a value of the
        // wrong JSON type does, as the "date from number" row below shows.
        QVERIFY(!optDate(m, "d"));
        QCOMPARE(dateOrNow(m, "d").toMSecsSinceEpoch(), 1'700'000'000'000);
        // Here the field is missing altogether, which leads to the same fallback as an unreadable
        // text.
        QCOMPARE(instantOrNow(Json::object(), "d").toMSecsSinceEpoch(), 1'700'000'000'000);
    }

    void startOfTodayIsLocalMidnight() {
        FakeClock clock(QDateTime(QDate(2025, 3, 21), QTime(1, 15)).toMSecsSinceEpoch());
        QCOMPARE(startOfToday(), QDateTime(QDate(2025, 3, 21), QTime(0, 0)));
        // 23:00 UTC on the 20th is already the 21st in Tehran.
        clock.set(QDateTime(QDate(2025, 3, 20), QTime(23, 0), Qt::UTC).toMSecsSinceEpoch());
        // 23:00 plus 3:30 is 02:30 on the 21st; taking the date from UTC would give the 20th.
        QCOMPARE(startOfToday().date(), QDate(2025, 3, 21));
    }

    // The kind names the reader that values() calls. In general a missing or null field takes a
    // default and a wrong type throws; the enum reader is the exception and falls back for wrong
    // types as well.
    void values_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");  // "fail" when reading must throw
        QTest::newRow("text") << R"({"v":"سلام"})"
                              << "text"
                              << "سلام";
        QTest::newRow("text missing") << R"({})"
                                      << "text"
                                      << "";
        QTest::newRow("text null") << R"({"v":null})"
                                   << "text"
                                   << "";
        // Numbers and booleans are not converted to text.
        QTest::newRow("text from number") << R"({"v":5})"
                                          << "text"
                                          << "fail";
        QTest::newRow("text from bool") << R"({"v":true})"
                                        << "text"
                                        << "fail";
        QTest::newRow("opt text null") << R"({"v":null})"
                                       << "optText"
                                       << "none";
        // An empty text is a value and stays apart from null, which gives "none" in the row above.
        QTest::newRow("opt text empty") << R"({"v":""})"
                                        << "optText"
                                        << "";
        QTest::newRow("opt text number") << R"({"v":1})"
                                         << "optText"
                                         << "fail";
        QTest::newRow("int") << R"({"v":-42})"
                             << "int"
                             << "-42";
        // This is 2^53 + 1, the first whole number a double can't hold. Read through a double it
        // would come back as 9007199254740992.
        QTest::newRow("int 64-bit") << R"({"v":9007199254740993})"
                                    << "int"
                                    << "9007199254740993";
        QTest::newRow("int missing") << R"({})"
                                     << "int"
                                     << "0";
        // A float without a fraction is taken as an integer; 1.5 below is refused, not rounded.
        QTest::newRow("int whole float") << R"({"v":3.0})"
                                         << "int"
                                         << "3";
        QTest::newRow("int fraction") << R"({"v":1.5})"
                                      << "int"
                                      << "fail";
        QTest::newRow("int text") << R"({"v":"3"})"
                                  << "int"
                                  << "fail";
        // This is 2^64 − 1, beyond a signed 64-bit integer. A plain cast would turn it into −1, so
        // the reader has to throw.
        QTest::newRow("int too large") << R"({"v":18446744073709551615})"
                                       << "int"
                                       << "fail";
        QTest::newRow("bool") << R"({"v":false})"
                              << "bool"
                              << "false";
        // The true comes from the default that values() passes in, not from the reader.
        QTest::newRow("bool missing") << R"({})"
                                      << "bool"
                                      << "true";
        QTest::newRow("bool from int") << R"({"v":1})"
                                       << "bool"
                                       << "fail";
        QTest::newRow("date from number") << R"({"v":20250321})"
                                          << "date"
                                          << "fail";
        // values() shows an absent list as 0, the same as an empty one.
        QTest::newRow("list null") << R"({"v":null})"
                                   << "list"
                                   << "0";
        QTest::newRow("list of maps") << R"({"v":[{},{}]})"
                                      << "list"
                                      << "2";
        QTest::newRow("list not a list") << R"({"v":{}})"
                                         << "list"
                                         << "fail";
        // The elements are checked too: one that isn't a map makes the whole list fail.
        QTest::newRow("list with a text") << R"({"v":[{}, "x"]})"
                                          << "list"
                                          << "fail";
        QTest::newRow("enum name") << R"({"v":"done"})"
                                   << "enum"
                                   << "done";
        QTest::newRow("enum unknown name") << R"({"v":"archived"})"
                                           << "enum"
                                           << "inProgress";
        // 2 is the position of "done", but only names are accepted, so the number leads to the
        // fallback and not to that step.
        QTest::newRow("enum from number") << R"({"v":2})"
                                          << "enum"
                                          << "inProgress";
        QTest::newRow("enum from bool") << R"({"v":true})"
                                        << "enum"
                                        << "inProgress";
        QTest::newRow("enum from map") << R"({"v":{"name":"done"}})"
                                       << "enum"
                                       << "inProgress";
        // The uuid rows use the field "uuid" and not "v", because requiredUuid takes no field
        // name.
        QTest::newRow("uuid") << R"({"uuid":"a"})"
                              << "uuid"
                              << "a";
        // A uuid has no default, so a record without one can't be read.
        QTest::newRow("uuid missing") << R"({})"
                                      << "uuid"
                                      << "fail";
        QTest::newRow("uuid number") << R"({"uuid":7})"
                                     << "uuid"
                                     << "fail";
        QTest::newRow("not a map") << R"([1])"
                                   << "uuid"
                                   << "fail";
    }
    void values() {
        QFETCH(QString, json);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // Parsed outside the try block, so a mistake in the table's JSON isn't taken for an
        // expected "fail".
        const Json m = Json::parse(json.toStdString());
        QString got;
        try {
            if (kind == "text")
                got = text(m, "v");
            else if (kind == "optText")
                got = optText(m, "v").value_or(QStringLiteral("none"));
            else if (kind == "int")
                got = QString::number(integer(m, "v"));
            else if (kind == "bool")
                got = boolean(m, "v", true) ? "true" : "false";
            else if (kind == "date")
                got = shown(optDate(m, "v"));
            else if (kind == "list")
                got = QString::number(mapList(m, "v") ? mapList(m, "v")->size() : 0);
            else if (kind == "enum") {
                enum class Step { todo, inProgress, done };
                // The names must stand in the order of the enumerators, since a name's position is
                // what links it to a Step.
                static constexpr std::array<const char*, 3> names{"todo", "inProgress", "done"};
                // The fallback is the middle value, so it can't be confused with a result that is
                // merely zero.
                got = QString::fromUtf8(names[std::size_t(enumeration(m, "v", names, Step::inProgress))]);
            } else if (kind == "uuid")
                got = requiredUuid(m);
        } catch (const RecordReadError&) {
            // Only RecordReadError counts as the expected failure; another exception type would
            // leave the function and fail the test.
            got = QStringLiteral("fail");
        }
        QCOMPARE(got, expected);
    }

    // Absent values are written as JSON null, which the readers above take as absent again.
    void writersKeepNullAndDates() {
        QVERIFY(toJson(std::optional<QString>()).is_null());
        QVERIFY(dateToJson(std::nullopt).is_null());
        QVERIFY(dateToJson(QDateTime()).is_null());  // an unset value is not a date
        const QDateTime t(QDate(2025, 3, 21), QTime(9, 5, 7, 42));
        // Milliseconds are padded to three digits, 42 becoming .042. The same moment written as an
        // instant is 3:30 earlier and ends in Z.
        QCOMPARE(dateToJson(t).dump(), std::string(R"("2025-03-21T09:05:07.042")"));
        QCOMPARE(instantToJson(t).dump(), std::string(R"("2025-03-21T05:35:07.042Z")"));
    }
};

// These tests need no window system, so a main with only a core application is enough.
QTEST_GUILESS_MAIN(TestRecordIo)
#include "tst_record_io.moc"
