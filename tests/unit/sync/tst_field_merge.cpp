/*
 * Feeds small JSON payloads to a three-way merge and compares the merged payload and deletion flag
 * with literal results. QTest calls a _data slot to fill a table, then runs the slot of the same
 * name once per row; withoutBase() is a single case. Base and sides go through side(), which
 * parses the text and attaches a stamp and a deleted flag. Several rows are built so that the
 * stamp alone would give another answer, which shows where an edit outranks it.
 */
#include "sync/field_merge.h"

#include <QTest>

using Json = nlohmann::ordered_json;

namespace {
// ordered_json keeps members in the order of the text, which lets fields() compare dumps byte for
// byte. Malformed text throws.
Json parse(const char* text) {
    return Json::parse(text);
}
FieldMerge::Side side(const char* payload, qint64 stamp, bool deleted = false) {
    return {parse(payload), stamp, deleted};
}
}  // namespace

// The merge of a record changed here and on the server against the copy both started from.
class TestFieldMerge : public QObject {
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void deletionAgainstEdit_data();
    void deletionAgainstEdit();
    void withoutBase();
};

void TestFieldMerge::fields_data() {
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<qint64>("oursStamp");
    QTest::addColumn<QByteArray>("expected");
    // Theirs is stamped 100 throughout.
    QTest::newRow("different fields on each side: both kept")
        << QByteArray(R"({"title":"a","status":"todo"})")
        << QByteArray(R"({"title":"a","status":"done"})")
        << QByteArray(R"({"title":"b","status":"todo"})") << qint64(200)
        << QByteArray(R"({"title":"b","status":"done"})");
    // Both titles differ from the base value a, so this is a conflict: 200 beats 100 and o stays.
    QTest::newRow("same field on both: the newer stamp, ours")
        << QByteArray(R"({"title":"a"})") << QByteArray(R"({"title":"o"})")
        << QByteArray(R"({"title":"t"})") << qint64(200) << QByteArray(R"({"title":"o"})");
    QTest::newRow("same field on both: the newer stamp, theirs")
        << QByteArray(R"({"title":"a"})") << QByteArray(R"({"title":"o"})")
        << QByteArray(R"({"title":"t"})") << qint64(50) << QByteArray(R"({"title":"t"})");
    // Ours needs a strictly greater stamp to win: 100 against 100 gives t.
    QTest::newRow("equal stamps: the server's")
        << QByteArray(R"({"title":"a"})") << QByteArray(R"({"title":"o"})")
        << QByteArray(R"({"title":"t"})") << qint64(100) << QByteArray(R"({"title":"t"})");
    // due is in neither the base nor ours, so it counts as added; note is unchanged in theirs, so
    // its absence from ours counts as a removal. Neither is a conflict, and the newer stamp of
    // ours does not push due out.
    QTest::newRow("member added there, another removed here")
        << QByteArray(R"({"title":"a","note":"n"})") << QByteArray(R"({"title":"a"})")
        << QByteArray(R"({"title":"a","note":"n","due":"2027-01-01"})") << qint64(200)
        << QByteArray(R"({"title":"a","due":"2027-01-01"})");
    // An edit outranks a removal whatever the stamps: ours is older, 50 against 100, and n2 still
    // survives.
    QTest::newRow("removed there, edited here: kept")
        << QByteArray(R"({"note":"n"})") << QByteArray(R"({"note":"n2"})") << QByteArray(R"({})")
        << qint64(50) << QByteArray(R"({"note":"n2"})");
    // Only a really changed, from 1 to 3 in theirs. The new value goes into the member order of
    // ours, b before a.
    QTest::newRow("member order does not count as a change; ours is kept")
        << QByteArray(R"({"a":1,"b":2})") << QByteArray(R"({"b":2,"a":1})")
        << QByteArray(R"({"a":3,"b":2})") << qint64(200) << QByteArray(R"({"b":2,"a":3})");
    // Checklists and invoice lines: items by uuid.
    QTest::newRow("checklist: item ticked here, another added there, a third renamed there")
        << QByteArray(
               R"({"checklist":[{"uuid":"1","title":"x","done":false},{"uuid":"2","title":"y","done":false}]})")
        << QByteArray(
               R"({"checklist":[{"uuid":"1","title":"x","done":true},{"uuid":"2","title":"y","done":false}]})")
        << QByteArray(
               R"({"checklist":[{"uuid":"1","title":"x","done":false},{"uuid":"2","title":"y2","done":false},{"uuid":"3","title":"z","done":false}]})")
        << qint64(50)
        << QByteArray(
               R"({"checklist":[{"uuid":"1","title":"x","done":true},{"uuid":"2","title":"y2","done":false},{"uuid":"3","title":"z","done":false}]})");
    // Item 1 equals the base in theirs, so its removal here holds. Item 2 went from 1 to 5 here,
    // so its removal there is overruled although ours is older.
    QTest::newRow(
        "lines: removed here and untouched there stays removed; removed there but edited here "
        "stays")
        << QByteArray(R"({"items":[{"uuid":"1","qty":1},{"uuid":"2","qty":1}]})")
        << QByteArray(R"({"items":[{"uuid":"2","qty":5}]})")
        << QByteArray(R"({"items":[{"uuid":"1","qty":1}]})") << qint64(50)
        << QByteArray(R"({"items":[{"uuid":"2","qty":5}]})");
    // Ours has the base's order, so the new order of theirs is taken, while qty 7 follows its uuid
    // into second place.
    QTest::newRow("lines: reordered there, item edited here")
        << QByteArray(R"({"items":[{"uuid":"1","qty":1},{"uuid":"2","qty":1}]})")
        << QByteArray(R"({"items":[{"uuid":"1","qty":7},{"uuid":"2","qty":1}]})")
        << QByteArray(R"({"items":[{"uuid":"2","qty":1},{"uuid":"1","qty":1}]})") << qint64(50)
        << QByteArray(R"({"items":[{"uuid":"2","qty":1},{"uuid":"1","qty":7}]})");
    // uuid 1 occurs twice, so items cannot be paired by it. The list is settled whole like a plain
    // value: both sides changed it, 200 beats 100, and a2 from theirs is lost.
    QTest::newRow("items sharing a uuid: the list is one value, no item dropped")
        << QByteArray(R"({"items":[{"uuid":"1","t":"a"},{"uuid":"1","t":"b"}]})")
        << QByteArray(
               R"({"items":[{"uuid":"1","t":"a"},{"uuid":"1","t":"b"},{"uuid":"2","t":"c"}]})")
        << QByteArray(R"({"items":[{"uuid":"1","t":"a2"},{"uuid":"1","t":"b"}]})") << qint64(200)
        << QByteArray(
               R"({"items":[{"uuid":"1","t":"a"},{"uuid":"1","t":"b"},{"uuid":"2","t":"c"}]})");
    // Plain strings have nothing to pair them by, so the t added there is not combined with the o
    // added here.
    QTest::newRow("a list without uuids is one value")
        << QByteArray(R"({"tags":["a"]})") << QByteArray(R"({"tags":["a","o"]})")
        << QByteArray(R"({"tags":["a","t"]})") << qint64(200)
        << QByteArray(R"({"tags":["a","o"]})");
}

void TestFieldMerge::fields() {
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, theirs);
    QFETCH(qint64, oursStamp);
    QFETCH(QByteArray, expected);
    const auto out = FieldMerge::merge(side(base, 10), side(ours, oursStamp), side(theirs, 100));
    // The content check comes first because its failure message shows the whole merged payload;
    // the stricter dump comparison follows.
    QVERIFY2(sameJsonContent(out.payload, parse(expected)), out.payload.dump().c_str());
    // Order of the checklist matters beyond content.
    QCOMPARE(QByteArray::fromStdString(out.payload.dump()),
             QByteArray::fromStdString(parse(expected).dump()));
    QVERIFY(!out.deleted);
}

void TestFieldMerge::deletionAgainstEdit_data() {
    QTest::addColumn<bool>("oursDeleted");
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<bool>("theirsDeleted");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QByteArray>("expected");
    // Base {"title":"a"} throughout; ours is the newer side, so a deletion would win by stamp.
    QTest::newRow("deleted here, edited there: back, with the edit")
        << true << QByteArray(R"({"title":"a"})") << false << QByteArray(R"({"title":"t"})")
        << false << QByteArray(R"({"title":"t"})");
    QTest::newRow("edited here, deleted there: stays")
        << false << QByteArray(R"({"title":"o"})") << true << QByteArray(R"({"title":"a"})")
        << false << QByteArray(R"({"title":"o"})");
    QTest::newRow("deleted here, untouched there: deleted")
        << true << QByteArray(R"({"title":"a"})") << false << QByteArray(R"({"title":"a"})") << true
        << QByteArray(R"({"title":"a"})");
    QTest::newRow("untouched here, deleted there: deleted")
        << false << QByteArray(R"({"title":"a"})") << true << QByteArray(R"({"title":"a"})") << true
        << QByteArray(R"({"title":"a"})");
    QTest::newRow("deleted on both")
        << true << QByteArray(R"({"title":"a"})") << true << QByteArray(R"({"title":"a"})") << true
        << QByteArray(R"({"title":"a"})");
}

void TestFieldMerge::deletionAgainstEdit() {
    QFETCH(bool, oursDeleted);
    QFETCH(QByteArray, ours);
    QFETCH(bool, theirsDeleted);
    QFETCH(QByteArray, theirs);
    QFETCH(bool, deleted);
    QFETCH(QByteArray, expected);
    // At 500 against 100 the stamp would let ours decide; the first row still comes back undeleted
    // because the edit in theirs outranks the deletion.
    const auto out = FieldMerge::merge(side(R"({"title":"a"})", 10), side(ours, 500, oursDeleted),
                                       side(theirs, 100, theirsDeleted));
    // A deleted result still carries a payload, which is checked as well.
    QCOMPARE(out.deleted, deleted);
    QVERIFY2(sameJsonContent(out.payload, parse(expected)), out.payload.dump().c_str());
}

void TestFieldMerge::withoutBase() {
    // A record both sides made under one uuid: every difference is a conflict, settled by stamp;
    // checklist items of both sides stay.
    const auto out = FieldMerge::merge(
        std::nullopt, side(R"({"title":"o","checklist":[{"uuid":"1","done":true}]})", 200),
        side(R"({"title":"t","paid":true,"checklist":[{"uuid":"2","done":false}]})", 100));
    // With no base, paid missing from ours cannot be read as a removal, so it stays. title is on
    // both sides and goes to the newer o.
    QVERIFY2(
        sameJsonContent(
            out.payload,
            parse(
                R"({"title":"o","paid":true,"checklist":[{"uuid":"1","done":true},{"uuid":"2","done":false}]})")),
        out.payload.dump().c_str());
}

QTEST_GUILESS_MAIN(TestFieldMerge)
#include "tst_field_merge.moc"
