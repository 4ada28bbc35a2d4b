// The fast reader against the ordinary one: on any stored text both must give the same record,
// tombstone or failure. The fast one may refuse a text (the ordinary one then decides), but it
// must take the plain records the program writes, or it would be of no use.
#include "db/store_error.h"
#include "repos/stored_reader.h"
#include "test_support.h"

#include <QTest>

namespace {

// Both test slots hand this instant to a FakeClock before reading anything, and fullTask counts
// its created and done times from it, one day (86'400'000 ms) apart.
constexpr qint64 kNow = 1'742'536'800'000;  // 2025-03-21T06:00:00Z

// Outcomes are compared as strings, so a record is equal only as far as its toMap() dump shows.
// The result is never empty, which is what lets an empty Compared::fast stand for a refusal.
template <typename T>
QString describe(const std::optional<T>& r) {
    return r ? QStringLiteral("record ") + QString::fromStdString(r->toMap().dump())
             : QStringLiteral("tombstone");
}

// This is the reference outcome. A StoreError becomes one fixed text, so its message is not
// compared, while any other std::exception keeps its what() and must therefore carry the same
// message from both readers.
template <typename T>
QString ordinaryOutcome(const QByteArray& text) {
    try {
        return describe(StoredReader::readOrdinary<T>(text));
    } catch (const StoreError&) {
        return QStringLiteral("unreadable envelope");
    } catch (const std::exception& e) {
        return QStringLiteral("error ") + QString::fromUtf8(e.what());
    }
}

// The catch clauses and their texts must stay the same as in ordinaryOutcome, because the tests
// compare the two strings directly and a different wording would show up as a difference between
// readers.
template <typename T>
QString combinedOutcome(const QByteArray& text) {
    try {
        return describe(StoredReader::read<T>(text));
    } catch (const StoreError&) {
        return QStringLiteral("unreadable envelope");
    } catch (const std::exception& e) {
        return QStringLiteral("error ") + QString::fromUtf8(e.what());
    }
}

// combined must equal ordinary for every text; fast must equal it only when it is not empty.
struct Compared {
    QString ordinary, combined, fast;  // fast is empty when the fast reader refused
};

template <typename T>
Compared compare(const QByteArray& text) {
    Compared c{ordinaryOutcome<T>(text), combinedOutcome<T>(text), {}};
    std::optional<T> out;
    // The return value tells taken from refused, and out tells record from tombstone: true with an
    // empty out is a tombstone, not a refusal. The call stands outside any try, so a refusal has
    // to come back as false and not as an exception.
    if (StoredReader::readFast<T>(text, out)) c.fast = describe(out);
    return c;
}

// A data row can carry values but not a template argument, so the row names its collection and the
// type is chosen here. A row for another collection needs its own branch first.
Compared compareIn(const QString& collection, const QByteArray& text) {
    if (collection == "tasks") return compare<TaskItem>(text);
    if (collection == "invoices") return compare<Invoice>(text);
    if (collection == "rules") return compare<LedgerRule>(text);
    if (collection == "notes") return compare<NoteItem>(text);
    // qFatal does not return, so a mistyped collection name ends the run instead of comparing the
    // wrong type.
    qFatal("unknown collection in the table");
}

// The payload is spliced in byte for byte, with no escaping or checking, so that rows can plant
// broken JSON inside an otherwise sound envelope. The tail replaces the "deleted" pair instead of
// adding to it, which keeps that key from appearing twice.
QByteArray envelope(const QByteArray& payload, const QByteArray& tail = R"("deleted":false)") {
    return R"({"uuid":"00000000-0000-4000-8000-000000000001","payload":)" + payload +
           R"(,"updated_ms":1700000000000,)" + tail + R"(,"dirty":false})";
}

// The comma is added only when there are fields: an empty argument gives {"uuid":"..."} alone,
// while "x":1 gives {"uuid":"...","x":1}. An unconditional comma would turn the defaults row into
// a syntax error.
QByteArray taskPayload(const QByteArray& fields) {
    return R"({"uuid":"00000000-0000-4000-8000-000000000001")" +
           (fields.isEmpty() ? QByteArray() : "," + fields) + "}";
}

// nested(3) gives [[[]]]. Placed in a task payload, it sits two levels further down, inside the
// payload map and the envelope map.
QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// A task as the program writes it, every field filled.
QByteArray fullTask() {
    TaskItem t(testUuid(7));
    // One title gathers what a string reader can trip over: right-to-left text, quotes, a
    // backslash, a newline that must be escaped when written, and a character outside the 16-bit
    // range.
    t.title = QStringLiteral("طراحی «لوگو» \"quoted\" \\ back\nline 🎯");
    t.note = QStringLiteral("note");
    t.projectUuid = testUuid(8);
    t.status = TaskStatus::blocked;
    t.priority = TaskPriority::urgent;
    t.dueAt = QDateTime(QDate(2025, 3, 30), QTime(17, 45));
    t.estimateMinutes = -90;
    t.checklist = {{QStringLiteral("one"), true}, {QStringLiteral("دو"), false}};
    t.attachments = {{testUuid(9), "shot.png", "image/png", 4'194'304}};
    t.createdAt = QDateTime::fromMSecsSinceEpoch(kNow - 86'400'000);
    t.doneAt = QDateTime::fromMSecsSinceEpoch(kNow);
    t.repeat = TaskRepeat::monthly;
    // The text comes from encode() and not from the hand-built envelope, so it has the form the
    // program really stores. The truncation and trailing-text rows are cut from or added to this
    // same text.
    return StoredRecord{t.uuid, t.toMap(), 1, false, true}.encode();
}

// Stricter than sameOutcome: a refusal leaves fast empty, which can't equal ordinary, and an error
// outcome can't equal it either, so the text must be readable by both. A failing QCOMPARE returns
// from this helper only, and the caller goes on to the next type.
template <typename T>
void checkSame(const QByteArray& text) {
    const Compared c = compare<T>(text);
    QCOMPARE(c.combined, c.ordinary);
    QCOMPARE(c.fast, c.ordinary);  // the plain written form is always taken
}

}  // namespace

class TestStoredReader : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before sameOutcome because of the _data suffix, then calls sameOutcome
    // once for each row. Column names and types must match the QFETCH lines there.
    void sameOutcome_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fast");  // "taken", "refused" or "either"

        const QByteArray full = fullTask();
        const auto row = [](const char* name, const char* collection, const QByteArray& text,
                            const char* fast) {
            QTest::newRow(name) << QString::fromLatin1(collection) << text
                                << QString::fromLatin1(fast);
        };
        row("full task", "tasks", full, "taken");
        row("only the uuid: defaults", "tasks", envelope(taskPayload("")), "taken");
        row("nulls take the defaults", "tasks",
            envelope(taskPayload(R"("title":null,"project_uuid":null,"due_at":null,)"
                                 R"("estimate_minutes":null,"checklist":null,"created_at":null,)"
                                 R"("status":null,"attachments":null)")),
            "taken");
        row("unknown fields of every kind", "tasks",
            envelope(taskPayload(R"("x":{"a":[1,-2.5e3,true,false,null,"s",{}]},"y":[],"z":"")")),
            "taken");
        row("unicode escapes in values", "tasks",
            envelope(
                taskPayload(R"("title":"\u0637\u0631\u0627\u062d\u06cc \ud83c\udfaf \u0000\n\/")")),
            "taken");
        row("lone high surrogate", "tasks", envelope(taskPayload(R"("title":"\ud83c")")),
            "refused");
        row("lone low surrogate", "tasks", envelope(taskPayload(R"("title":"\udfaf")")), "refused");
        row("lone surrogate in an unknown field", "tasks",
            envelope(taskPayload(R"("x":"\ud83cx")")), "refused");
        row("invalid escape", "tasks", envelope(taskPayload(R"("title":"\x")")), "refused");
        row("escaped key", "tasks", envelope(taskPayload(R"("\u0074itle":"x")")), "refused");
        row("escaped key in an unknown map", "tasks", envelope(taskPayload(R"("x":{"\u0074":1})")),
            "taken");
        row("repeated key: the last wins", "tasks",
            envelope(taskPayload(R"("title":"first","title":"second")")), "refused");
        row("repeated key, the first of a wrong type", "tasks",
            envelope(taskPayload(R"("title":5,"title":"second")")), "refused");
        // Unlike a repeated "title", a repeated unknown key may be taken, since neither value
        // reaches the record.
        row("repeated unknown key", "tasks", envelope(taskPayload(R"("x":1,"x":2)")), "taken");
        row("text of a wrong type", "tasks", envelope(taskPayload(R"("title":5)")), "refused");
        row("whole float 3.0", "tasks", envelope(taskPayload(R"("estimate_minutes":3.0)")),
            "either");
        row("whole float 3e2", "tasks", envelope(taskPayload(R"("estimate_minutes":3e2)")),
            "either");
        row("fraction 3.5", "tasks", envelope(taskPayload(R"("estimate_minutes":3.5)")), "refused");
        row("negative zero", "tasks", envelope(taskPayload(R"("estimate_minutes":-0)")), "either");
        // The four rows from here step across the signed 64-bit limits: 2^63-1 and -2^63 are
        // taken, and one further on either side is refused, so an overflow can't wrap into a
        // plausible number.
        row("largest integer", "tasks",
            envelope(taskPayload(R"("estimate_minutes":9223372036854775807)")), "taken");
        row("smallest integer", "tasks",
            envelope(taskPayload(R"("estimate_minutes":-9223372036854775808)")), "taken");
        row("one past the largest", "tasks",
            envelope(taskPayload(R"("estimate_minutes":9223372036854775808)")), "refused");
        row("one below the smallest", "tasks",
            envelope(taskPayload(R"("estimate_minutes":-9223372036854775809)")), "refused");
        row("beyond 64 bits", "tasks",
            envelope(taskPayload(R"("estimate_minutes":123456789012345678901234567890)")),
            "refused");
        row("huge integer in an unknown field", "tasks",
            envelope(taskPayload(R"("x":123456789012345678901234567890)")), "either");
        // 1e400 is past the largest double, about 1.8e308. It is refused even though the field is
        // unknown.
        row("float overflow", "tasks", envelope(taskPayload(R"("x":1e400)")), "refused");
        row("integer as text", "tasks", envelope(taskPayload(R"("estimate_minutes":"12")")),
            "refused");
        row("unknown status", "tasks", envelope(taskPayload(R"("status":"paused")")), "taken");
        row("status of a wrong type", "tasks", envelope(taskPayload(R"("status":3)")), "either");
        row("impossible date", "tasks", envelope(taskPayload(R"("due_at":"2025-02-30")")), "taken");
        row("zoned instant", "tasks",
            envelope(taskPayload(R"("created_at":"2025-03-21T06:30:00+03:30")")), "taken");
        row("date of a wrong type", "tasks", envelope(taskPayload(R"("due_at":20250221)")),
            "refused");
        row("checklist element not a map", "tasks",
            envelope(taskPayload(R"("checklist":[{"t":"a"},1])")), "refused");
        row("checklist a map", "tasks", envelope(taskPayload(R"("checklist":{"t":"a"})")),
            "refused");
        row("checklist flag of a wrong type", "tasks",
            envelope(taskPayload(R"("checklist":[{"t":"a","d":"yes"}])")), "refused");
        row("checklist item repeated key", "tasks",
            envelope(taskPayload(R"("checklist":[{"t":"a","t":"b"}])")), "refused");
        row("attachment size a float", "tasks",
            envelope(taskPayload(R"("attachments":[{"name":"a","size":12.7}])")), "either");
        // -1e300 is a valid double but far outside a 64-bit integer, so the range has to be
        // checked before any conversion.
        row("attachment size out of range", "tasks",
            envelope(taskPayload(R"("attachments":[{"size":-1e300}])")), "refused");
        // The rows from here to the wrong closing bracket put the error in a field the record
        // doesn't have: skipping a value must still check its syntax, or the fast reader would
        // accept text the ordinary one rejects.
        row("invalid literal in an unknown field", "tasks", envelope(taskPayload(R"("x":tru)")),
            "refused");
        row("nul", "tasks", envelope(taskPayload(R"("x":nul)")), "refused");
        row("nullx", "tasks", envelope(taskPayload(R"("x":nullx)")), "refused");
        row("leading zero", "tasks", envelope(taskPayload(R"("x":01)")), "refused");
        row("bare minus", "tasks", envelope(taskPayload(R"("x":-)")), "refused");
        row("trailing point", "tasks", envelope(taskPayload(R"("x":1.)")), "refused");
        row("trailing comma in a map", "tasks", envelope(taskPayload(R"("x":1,)")), "refused");
        row("trailing comma in a list", "tasks", envelope(taskPayload(R"("x":[1,])")), "refused");
        row("missing comma", "tasks", envelope(taskPayload(R"("x":[1 2])")), "refused");
        row("missing colon", "tasks", envelope(taskPayload(R"("x" 1)")), "refused");
        row("wrong closing bracket", "tasks", envelope(taskPayload(R"("x":[1})")), "refused");
        // These are ordinary literals, not raw ones, so the tab here and the 0xFF byte below reach
        // the reader as real bytes. JSON forbids an unescaped control character in a string, and
        // 0xFF never occurs in UTF-8.
        row("raw tab in a text", "tasks", envelope(taskPayload("\"title\":\"a\tb\"")), "refused");
        row("invalid UTF-8", "tasks", envelope(taskPayload("\"title\":\"a\xff\"")), "refused");
        // The explicit length of 6 keeps the NUL: five bytes of "x":1 and the zero. Built from the
        // literal alone, the array would stop before the NUL and the row would test valid text.
        row("NUL byte", "tasks", envelope(taskPayload(QByteArray("\"x\":1\0", 6))), "refused");
        // With the two maps around it this nests 202 deep and the next row 302, so the limit must
        // lie between them.
        row("deep but allowed", "tasks", envelope(taskPayload("\"x\":" + nested(200))), "taken");
        row("too deep", "tasks", envelope(taskPayload("\"x\":" + nested(300))), "refused");
        // The 1000 brackets are well past the depth refused above, so this is taken only if the
        // depth count skips over strings.
        row("brackets inside texts do not nest", "tasks",
            envelope(taskPayload("\"x\":\"" + QByteArray(1000, '[') + "\"")), "taken");
        row("tombstone", "tasks", envelope(taskPayload(""), R"("deleted":true)"), "taken");
        row("tombstone with a bad payload", "tasks",
            envelope(taskPayload(R"("title":5)"), R"("deleted":true)"), "either");
        row("deleted not a boolean", "tasks", envelope(taskPayload(""), R"("deleted":"yes")"),
            "taken");
        // Written out whole because envelope() fixes the stamp. It also leaves out "deleted" and
        // "dirty", so this row and those below show that a missing flag doesn't cause a refusal.
        row("float stamp", "tasks", R"({"uuid":"u","payload":{"uuid":"u"},"updated_ms":1.5e12})",
            "taken");
        row("text stamp", "tasks", R"({"uuid":"u","payload":{"uuid":"u"},"updated_ms":"x"})",
            "taken");
        row("envelope keys in another order", "tasks",
            R"({"dirty":true,"payload":{"title":"t","uuid":"u"},"uuid":"u"})", "taken");
        row("envelope without uuid", "tasks", R"({"payload":{"uuid":"u"}})", "refused");
        row("envelope uuid a number", "tasks", R"({"uuid":5,"payload":{"uuid":"u"}})", "refused");
        row("payload missing", "tasks", R"({"uuid":"u"})", "refused");
        row("payload a list", "tasks", R"({"uuid":"u","payload":[]})", "refused");
        row("payload without uuid", "tasks", R"({"uuid":"u","payload":{"title":"t"}})", "refused");
        row("repeated envelope key", "tasks",
            R"({"uuid":"u","payload":{"uuid":"u"},"deleted":false,"deleted":true})", "refused");
        row("truncated in half", "tasks", full.left(full.size() / 2), "refused");
        // Adding 3 to the position of "title" keeps the opening quote and the letters t and i, so
        // the text ends inside a key.
        row("truncated in a key", "tasks", full.left(full.indexOf("\"title\"") + 3), "refused");
        row("last brace missing", "tasks", full.chopped(1), "refused");
        row("trailing space", "tasks", full + " \n", "taken");
        row("trailing text", "tasks", full + " x", "refused");
        row("trailing brace", "tasks", full + "}", "refused");
        row("second document", "tasks", full + "{}", "refused");
        row("byte order mark", "tasks", "\xEF\xBB\xBF" + full, "either");
        row("empty text", "tasks", "", "refused");
        row("only spaces", "tasks", "   ", "refused");
        row("null document", "tasks", "null", "refused");
        row("list document", "tasks", "[]", "refused");

        // The second item is an empty map and the due date can't be parsed, yet the row must be
        // taken: neither is a reason to refuse.
        row("invoice items", "invoices",
            envelope(R"({"uuid":"i","items":[{"title":"a","qty":2,"unit_price":5},{}],)"
                     R"("issue_date":"2025-03-01","due_date":"bad","status":"paid"})"),
            "taken");
        row("invoice qty whole float", "invoices",
            envelope(R"({"uuid":"i","items":[{"qty":2.0}]})"), "either");
        row("invoice items of a wrong type", "invoices", envelope(R"({"uuid":"i","items":"x"})"),
            "refused");
        row("rule booleans", "rules",
            envelope(R"({"uuid":"r","active":false,"day_of_month":31,"end_date":null})"), "taken");
        row("rule boolean of a wrong type", "rules", envelope(R"({"uuid":"r","active":1})"),
            "refused");
        row("note instant", "notes",
            envelope(R"({"uuid":"n","pinned":true,"updated_at":"2025-03-21T06:30:00.000Z"})"),
            "taken");
    }

    void sameOutcome() {
        QFETCH(QString, collection);
        QFETCH(QByteArray, text);
        QFETCH(QString, fast);
        // The clock has to exist before compareIn, so that all three readings take place under it.
        FakeClock clock(kNow);
        const Compared c = compareIn(collection, text);
        QCOMPARE(c.combined, c.ordinary);
        // This also catches a fast reader that takes too much: its outcome begins with "record" or
        // is "tombstone", which can't equal the failure text of the ordinary one.
        if (!c.fast.isEmpty()) QCOMPARE(c.fast, c.ordinary);
        // The messages show what the other side made of the text. "either" passes both checks,
        // leaving only the agreement of outcomes tested.
        if (fast == "taken") QVERIFY2(!c.fast.isEmpty(), qPrintable(c.ordinary));
        if (fast == "refused") QVERIFY2(c.fast.isEmpty(), qPrintable(c.fast));
    }

    // Every record type as the program writes it, its texts and numbers made awkward.
    void everyTypeTakenAndSame() {
        FakeClock clock(kNow);
        // Takes its own copy of the payload and changes the top-level values in place. Lists, maps
        // and non-integer numbers are left as they are, so nested items are not made awkward here.
        const auto awkward = [](Json payload) {
            for (auto& [key, value] : payload.items()) {
                // The uuid is kept as it is, since the suffix below would spoil it as an
                // identifier.
                if (key == "uuid") continue;
                // The suffix goes on every top-level string but the uuid, including one that holds
                // a status word, so such fields get a value they don't know. The integer used next
                // doesn't fit in 32 bits, and nulls become an instant so that empty fields are
                // read too.
                if (value.is_string())
                    value = value.get<std::string>() + " «آلفا» \"q\" \\ 🎯";
                else if (value.is_number_integer())
                    value = -1234567890123LL;
                else if (value.is_null())
                    value = "2025-03-21T06:30:00.000Z";
                else if (value.is_boolean())
                    value = !value.get<bool>();
            }
            return StoredRecord{"u", std::move(payload), 1, false, false}.encode();
        };
        const QString u = testUuid(1);
        // Each type starts from its defaults with only a uuid given. A record type is covered only
        // if it has a line here, as the table above reaches just four.
        checkSame<Client>(awkward(Client(u).toMap()));
        checkSame<Project>(awkward(Project(u).toMap()));
        checkSame<Milestone>(awkward(Milestone(u).toMap()));
        checkSame<TaskItem>(awkward(TaskItem(u).toMap()));
        checkSame<TimeEntry>(awkward(TimeEntry(u).toMap()));
        checkSame<Invoice>(awkward(Invoice(u).toMap()));
        checkSame<PaymentRecord>(awkward(PaymentRecord(u).toMap()));
        checkSame<NoteItem>(awkward(NoteItem(u).toMap()));
        checkSame<ScopeChange>(awkward(ScopeChange(u).toMap()));
        checkSame<Expense>(awkward(Expense(u).toMap()));
        checkSame<LedgerEntry>(awkward(LedgerEntry(u).toMap()));
        checkSame<LedgerRule>(awkward(LedgerRule(u).toMap()));
        checkSame<ProjectTemplate>(awkward(ProjectTemplate(u).toMap()));
    }

    // Far past any stack: refused by both readers, without recursing into it.
    void veryDeepTextIsUnreadableNotACrash() {
        // The guard is asked directly first, then each reader: readFast must answer false, and
        // read must turn the same text into a StoreError.
        const QByteArray text = envelope(taskPayload("\"x\":" + nested(1'000'000)));
        QVERIFY(StoredRecord::nestsTooDeep(text));
        std::optional<TaskItem> out;
        QVERIFY(!StoredReader::readFast<TaskItem>(text, out));
        QVERIFY_THROWS_EXCEPTION(StoreError, StoredReader::read<TaskItem>(text));
        // Here nothing closes the million braces, so the depth has to be caught from the opening
        // ones alone, without waiting for a balanced text.
        const QByteArray unclosed = envelope(taskPayload("\"x\":" + QByteArray(1'000'000, '{')));
        QVERIFY_THROWS_EXCEPTION(StoreError, StoredReader::read<TaskItem>(unclosed));
    }
};

// A guiless main is enough, as nothing here needs a window system. The .moc include below must
// stay after the class, because Q_OBJECT is used in a .cpp file and the generated code needs the
// full class definition.
QTEST_GUILESS_MAIN(TestStoredReader)
#include "tst_stored_reader.moc"
