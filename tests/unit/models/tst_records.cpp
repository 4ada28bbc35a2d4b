/*
 * Checks how records are read from JSON maps, written back and copied. Fixed tables cover
 * defaults, refused types and enum fallbacks, while a seeded generator builds random records that
 * must survive a trip through a map and through its text. The table-driven tests name a record
 * type by its collection, and types() turns that name into functions for the matching C++ class.
 * The remaining tests use the classes directly. A FakeClock, renewed around each test run, fixes
 * the time that defaults are filled with.
 */
#include "models/records.h"
#include "test_support.h"

#include <QTest>

#include <functional>
#include <map>
#include <random>

namespace {

// The expected texts in defaults_data spell out this same instant, once in UTC and once in Tehran
// time, so they must change together with it.
constexpr qint64 kNow = 1'742'536'800'000;  // 2025-03-21T06:00:00Z, 09:30 in Tehran

// Random field values, with the awkward cases (empty, Persian, negative, none) well represented.
struct Gen {
    std::mt19937_64 rng;
    // The seed fixes what is drawn through range(). The uuids come from QUuid and differ from run
    // to run, so a repeated run matches in its other fields only.
    explicit Gen(quint64 seed) : rng(seed) {}

    // Both ends are included, and lo must not be greater than hi.
    qint64 range(qint64 lo, qint64 hi) {
        return std::uniform_int_distribution<qint64>(lo, hi)(rng);
    }
    // Draws 0 to 99, so chance(30) is true for 0 to 29, thirty values of a hundred.
    bool chance(int percent) { return range(0, 99) < percent; }
    bool flag() { return chance(50); }
    // The pool holds text that tends to break on its way through JSON: quotes, a backslash, a
    // newline, right-to-left script, a character outside the 16-bit range and outer spaces that
    // must not be trimmed.
    QString str() {
        static const QStringList pool = {"",
                                         "Logo design",
                                         "طراحی لوگو",
                                         "شرکت آلفا «نمونه»",
                                         "a\"quote\\ and\nnewline",
                                         "emoji 🎯",
                                         "  spaced  ",
                                         "0912 345 6789",
                                         "client@example.com"};
        QString s = pool[range(0, pool.size() - 1)];
        // The number varies the text, and it can also turn the empty entry into plain digits, a
        // string that must not come back as a number.
        if (chance(30)) s += QString::number(range(0, 1'000'000));
        return s;
    }
    // Empty about three times in ten, otherwise a real uuid. It does not produce an optional
    // holding an empty string.
    std::optional<QString> optStr() {
        if (chance(30)) return std::nullopt;
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // Four equally likely bands: zero, everyday amounts, amounts up to 2^53, and the full 64-bit
    // range. Beyond 2^53 a double cannot hold every whole number, so a reader or writer that
    // passed money through one would be caught by the last band.
    qint64 money() {
        switch (range(0, 3)) {
            case 0:
                return 0;
            case 1:
                return range(-5'000'000, 5'000'000);
            case 2:
                // The cast comes before the shift because shifting a plain int by 53 would
                // overflow.
                return range(-(qint64(1) << 53), qint64(1) << 53);
            default:
                return range(std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max());
        }
    }
    // Local dates: midnights as picked on a form, times of day, and values read with a zone.
    // From 2023: a local time without zone cannot tell the two passes of a repeated
    // daylight-saving hour apart, and Tehran dropped daylight saving in 2022.
    QDateTime date() {
        // From the start of 2023 to the start of 2100, both in UTC.
        const qint64 ms = range(1'672'531'200'000, 4'102'444'800'000);
        switch (range(0, 2)) {
            case 0:
                // The calendar day is taken in local time first, so this is local midnight and not
                // midnight UTC.
                return QDateTime::fromMSecsSinceEpoch(ms).date().startOfDay();
            case 1:
                return QDateTime::fromMSecsSinceEpoch(ms);
            default:
                // Same span, but the value carries UTC, so the written text has to keep the
                // instant and not just the clock reading.
                return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        }
    }
    std::optional<QDateTime> optDate() {
        if (chance(30)) return std::nullopt;
        return date();
    }
    // May start as early as 2000, unlike date(). Fields such as created_at are written in UTC with
    // a Z, as the defaults table shows, so a repeated daylight-saving hour is not ambiguous for
    // them.
    QDateTime instant() {
        return QDateTime::fromMSecsSinceEpoch(range(946'684'800'000, 4'102'444'800'000));
    }
    std::optional<QDateTime> optInstant() {
        if (chance(30)) return std::nullopt;
        return instant();
    }
    // The names array is passed for its length alone, from which N is deduced. The cast relies on
    // the enumerators being numbered from 0 in step with that array; a gap in the numbering would
    // produce values without a name.
    template <typename E, std::size_t N>
    E pick(const std::array<const char*, N>&) {
        return static_cast<E>(range(0, qint64(N) - 1));
    }
};

// Declared without a body, so a record type lacking a specialisation below fails at link time. T
// appears only in the return type, which is why callers must write generate<T>(g).
template <typename T>
T generate(Gen& g);

template <>
Client generate(Gen& g) {
    Client r(g.uuid());
    // The comma operator runs these assignments from left to right, so the draws happen in a fixed
    // order. Reordering fields changes which values a given seed produces, here and in the
    // functions below.
    r.name = g.str(), r.company = g.str(), r.phone = g.str(), r.email = g.str(), r.notes = g.str();
    return r;
}
template <>
Project generate(Gen& g) {
    Project r(g.uuid());
    r.title = g.str(), r.clientUuid = g.optStr(), r.description = g.str();
    r.status = g.pick<ProjectStatus>(kProjectStatusNames);
    r.budgetType = g.pick<BudgetType>(kBudgetTypeNames);
    r.budgetAmount = g.money(), r.hourlyRate = g.money(), r.monthlyFee = g.money();
    r.startDate = g.optDate(), r.dueDate = g.optDate(), r.scope = g.str();
    // Negative counts and, below, percentages from −10 to 200 are deliberately outside sensible
    // terms: reading must hand back what was stored and not clamp it.
    r.revisionsIncluded = g.range(-3, 50), r.extraRevisionFee = g.money();
    r.prepaymentPercent = g.range(-10, 200);
    return r;
}
template <>
Milestone generate(Gen& g) {
    Milestone r(g.uuid());
    // One in ten has an empty project reference, which must come back as an empty string and not
    // as an error.
    r.projectUuid = g.chance(10) ? QString() : g.uuid(), r.title = g.str(), r.amount = g.money();
    r.dueDate = g.optDate(), r.status = g.pick<MilestoneStatus>(kMilestoneStatusNames);
    r.sort = g.range(-100, 100);
    return r;
}
template <>
ScopeChange generate(Gen& g) {
    ScopeChange r(g.uuid());
    r.projectUuid = g.uuid(), r.title = g.str(), r.description = g.str();
    // Extra days may be negative and must keep their sign.
    r.extraCost = g.money(), r.extraDays = g.range(-5, 365);
    r.status = g.pick<ScopeStatus>(kScopeStatusNames), r.createdAt = g.instant();
    return r;
}
template <>
TaskItem generate(Gen& g) {
    TaskItem r(g.uuid());
    r.title = g.str(), r.note = g.str(), r.projectUuid = g.optStr();
    r.status = g.pick<TaskStatus>(kTaskStatusNames);
    r.priority = g.pick<TaskPriority>(kTaskPriorityNames);
    r.dueAt = g.optDate(), r.estimateMinutes = g.range(0, 10'000);
    // The count is drawn once, when the loop starts, and zero gives an empty list, which must stay
    // a list when written.
    for (qint64 i = g.range(0, 4); i > 0; --i) r.checklist.append({g.str(), g.flag()});
    // Some attachments have no uuid, since reading does not require one. Sizes go up to 2^40, past
    // what 32 bits hold.
    for (qint64 i = g.range(0, 3); i > 0; --i)
        r.attachments.append(
            {g.chance(20) ? QString() : g.uuid(), g.str(),
             g.flag() ? QStringLiteral("image/png") : QStringLiteral("application/pdf"),
             g.range(0, qint64(1) << 40)});
    r.createdAt = g.instant(), r.doneAt = g.optInstant();
    r.repeat = g.pick<TaskRepeat>(kTaskRepeatNames);
    return r;
}
template <>
TimeEntry generate(Gen& g) {
    TimeEntry r(g.uuid());
    r.projectUuid = g.uuid(), r.taskUuid = g.optStr(), r.startedAt = g.instant();
    // Up to three days, 259,200 seconds, so an entry running past midnight or past 24 hours is
    // covered.
    r.durationSeconds = g.range(0, 86'400 * 3), r.note = g.str(), r.billable = g.flag();
    return r;
}
template <>
NoteItem generate(Gen& g) {
    NoteItem r(g.uuid());
    r.title = g.str(), r.body = g.str(), r.projectUuid = g.optStr(), r.pinned = g.flag();
    r.updatedAt = g.instant();
    return r;
}
template <>
Invoice generate(Gen& g) {
    Invoice r(g.uuid());
    r.number = g.str(), r.clientUuid = g.optStr(), r.clientName = g.str();
    // The issue date and the due date are drawn separately, so the due date can come first;
    // reading must not reorder or refuse them.
    r.projectUuid = g.optStr(), r.issueDate = g.date(), r.dueDate = g.optDate();
    // Zero to five lines, with negative quantities and prices among them.
    for (qint64 i = g.range(0, 5); i > 0; --i)
        r.items.append({g.str(), g.range(-2, 20), g.range(-1'000'000, 50'000'000)});
    r.discount = g.money(), r.taxPercent = g.range(0, 30);
    r.status = g.pick<InvoiceStatus>(kInvoiceStatusNames), r.notes = g.str();
    return r;
}
template <>
PaymentRecord generate(Gen& g) {
    PaymentRecord r(g.uuid());
    r.amount = g.money(), r.date = g.date(), r.method = g.pick<PayMethod>(kPayMethodNames);
    // The references are drawn independently, so combinations occur that need not make sense
    // together. The trip through a map has to keep each one as it is.
    r.invoiceUuid = g.optStr(), r.projectUuid = g.optStr(), r.clientUuid = g.optStr();
    r.note = g.str(), r.transferInvoiceUuid = g.optStr(), r.transferGroupUuid = g.optStr();
    return r;
}
template <>
Expense generate(Gen& g) {
    Expense r(g.uuid());
    r.amount = g.money(), r.date = g.date();
    r.category = g.pick<ExpenseCategory>(kExpenseCategoryNames);
    r.projectUuid = g.optStr(), r.note = g.str();
    return r;
}
template <>
LedgerEntry generate(Gen& g) {
    LedgerEntry r(g.uuid());
    r.kind = g.pick<LedgerKind>(kLedgerKindNames), r.title = g.str(), r.amount = g.money();
    r.date = g.date(), r.category = g.pick<LedgerCategory>(kLedgerCategoryNames);
    // Whether the entry came from a rule is left to chance, and the reminder of 0 to 30 days does
    // not depend on it.
    r.paid = g.flag(), r.ruleUuid = g.optStr(), r.remindDaysBefore = g.range(0, 30);
    r.note = g.str();
    return r;
}
template <>
LedgerRule generate(Gen& g) {
    LedgerRule r(g.uuid());
    r.kind = g.pick<LedgerKind>(kLedgerKindNames), r.title = g.str(), r.amount = g.money();
    r.startDate = g.date(), r.category = g.pick<LedgerCategory>(kLedgerCategoryNames);
    // Days 29 to 31 are included although some months lack them: the record stores the wish, not a
    // concrete date. The end may lie before the start.
    r.dayOfMonth = g.range(1, 31), r.endDate = g.optDate(), r.active = g.flag();
    r.remindDaysBefore = g.range(0, 30), r.note = g.str();
    return r;
}
template <>
ProjectTemplate generate(Gen& g) {
    ProjectTemplate r(g.uuid());
    r.name = g.str(), r.description = g.str();
    r.budgetType = g.pick<BudgetType>(kBudgetTypeNames);
    r.budgetAmount = g.money(), r.hourlyRate = g.money(), r.monthlyFee = g.money();
    // Starts at 0, not at the read default of 2, so a stored zero that came back as the default
    // would show up.
    r.scope = g.str(), r.revisionsIncluded = g.range(0, 20), r.extraRevisionFee = g.money();
    r.prepaymentPercent = g.range(0, 100), r.createdAt = g.instant();
    return r;
}

// What each table needs of a record type, reached by its collection name.
struct TypeOps {
    std::function<Json(const Json&)> readWrite;      // toMap(fromMap(m))
    std::function<QString(quint64, int)> roundTrip;  // "" or the first mismatch
};

// Hides the static type T behind two functions with the same signature for every record type,
// which lets a test choose the class at run time from a string.
template <typename T>
TypeOps opsFor() {
    TypeOps ops;
    ops.readWrite = [](const Json& m) { return T::fromMap(m).toMap(); };
    ops.roundTrip = [](quint64 seed, int count) -> QString {
        // One generator serves the whole run, so a record depends on the draws made for those
        // before it.
        Gen g(seed);
        for (int i = 0; i < count; ++i) {
            const T r = generate<T>(g);
            const Json m = r.toMap();
            // Through the stored text too, as the store and the wire carry it.
            const Json reparsed = Json::parse(m.dump());
            // Three demands: the map gives back an equal record, its text does so too, and that
            // record writes an equal map again. The last one notices a change in the written form
            // that the record's own comparison might overlook.
            if (!(T::fromMap(m) == r) || !(T::fromMap(reparsed) == r) ||
                T::fromMap(reparsed).toMap() != m)
                return QString::fromStdString(m.dump());
        }
        // An empty string means that no record failed; otherwise the JSON of the first failing one
        // is returned and ends up in the test report.
        return {};
    };
    return ops;
}

// Built once, on first use. Tests look names up with at(), which throws for one that is not
// listed, and roundTrip_data makes a row from each entry, so a type added here is put through the
// random test without further work.
const std::map<QString, TypeOps>& types() {
    static const std::map<QString, TypeOps> t = {
        {"clients", opsFor<Client>()},
        {"projects", opsFor<Project>()},
        {"milestones", opsFor<Milestone>()},
        {"tasks", opsFor<TaskItem>()},
        {"time_entries", opsFor<TimeEntry>()},
        {"invoices", opsFor<Invoice>()},
        {"payment_records", opsFor<PaymentRecord>()},
        {"notes", opsFor<NoteItem>()},
        {"scope_changes", opsFor<ScopeChange>()},
        {"expenses", opsFor<Expense>()},
        {"ledger_entries", opsFor<LedgerEntry>()},
        {"ledger_rules", opsFor<LedgerRule>()},
        {"project_templates", opsFor<ProjectTemplate>()},
    };
    return t;
}

// Adds the identifier that reading insists on, so that rows can list just the fields they are
// about. The text must be a JSON object; a uuid already in it is replaced.
Json withUuid(const char* json) {
    Json m = Json::parse(json);
    m["uuid"] = "u1";
    return m;
}

}  // namespace

// The slots that take a type column go through types(); the later ones, which look at single
// fields, use the record classes.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each run of a test slot, once per data row, and cleanup() after
    // it. The _data slots are called earlier and must not rely on the clock.
    void init() { clock_ = std::make_unique<FakeClock>(kNow); }
    void cleanup() { clock_.reset(); }

    // Reading a bare map gives every default; writing it lists every key in order.
    void defaults_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        // Both texts are the instant kNow. Points in time such as created_at are written in UTC
        // with a Z; calendar dates such as issue_date are written as local time without a zone.
        // Tehran's offset of 3:30 turns 06:00 into 09:30.
        const char* now = R"("2025-03-21T06:00:00.000Z")";
        const char* nowLocal = R"("2025-03-21T09:30:00.000")";
        QTest::newRow("client")
            << "clients"
            << R"({"uuid":"u1","name":"","company":"","phone":"","email":"","notes":""})";
        QTest::newRow("project")
            << "projects"
            << R"({"uuid":"u1","title":"","client_uuid":null,"description":"","status":"active","budget_type":"fixed","budget_amount":0,"hourly_rate":0,"monthly_fee":0,"start_date":null,"due_date":null,"scope":"","revisions_included":0,"extra_revision_fee":0,"prepayment_percent":0})";
        QTest::newRow("milestone")
            << "milestones"
            << R"({"uuid":"u1","project_uuid":"","title":"","amount":0,"due_date":null,"status":"pending","sort":0})";
        QTest::newRow("scope change")
            << "scope_changes"
            << QString(
                   R"({"uuid":"u1","project_uuid":"","title":"","description":"","extra_cost":0,"extra_days":0,"status":"proposed","created_at":%1})")
                   .arg(now);
        QTest::newRow("task")
            << "tasks"
            << QString(
                   R"({"uuid":"u1","title":"","note":"","project_uuid":null,"status":"todo","priority":"medium","due_at":null,"estimate_minutes":0,"checklist":[],"attachments":[],"created_at":%1,"done_at":null,"repeat":"none"})")
                   .arg(now);
        // The flag billable starts out true, as do paid on a ledger entry and active on a rule. A
        // missing key must therefore not be read as false.
        QTest::newRow("time entry")
            << "time_entries"
            << QString(
                   R"({"uuid":"u1","project_uuid":"","task_uuid":null,"started_at":%1,"duration_seconds":0,"note":"","billable":true})")
                   .arg(now);
        QTest::newRow("note")
            << "notes"
            << QString(
                   R"({"uuid":"u1","title":"","body":"","project_uuid":null,"pinned":false,"updated_at":%1})")
                   .arg(now);
        QTest::newRow("invoice")
            << "invoices"
            << QString(
                   R"({"uuid":"u1","number":"","client_uuid":null,"client_name":"","project_uuid":null,"issue_date":%1,"due_date":null,"items":[],"discount":0,"tax_percent":0,"status":"draft","notes":""})")
                   .arg(nowLocal);
        QTest::newRow("payment")
            << "payment_records"
            << QString(
                   R"({"uuid":"u1","amount":0,"date":%1,"method":"card","invoice_uuid":null,"project_uuid":null,"client_uuid":null,"note":"","transfer_invoice_uuid":null,"transfer_group_uuid":null})")
                   .arg(nowLocal);
        QTest::newRow("expense")
            << "expenses"
            << QString(
                   R"({"uuid":"u1","amount":0,"date":%1,"category":"other","project_uuid":null,"note":""})")
                   .arg(nowLocal);
        QTest::newRow("ledger entry")
            << "ledger_entries"
            << QString(
                   R"({"uuid":"u1","kind":"expense","title":"","amount":0,"date":%1,"category":"other","paid":true,"rule_uuid":null,"remind_days_before":0,"note":""})")
                   .arg(nowLocal);
        // A rule without the key reminds two days ahead, whereas a single entry defaults to 0.
        QTest::newRow("ledger rule")
            << "ledger_rules"
            << QString(
                   R"({"uuid":"u1","kind":"expense","title":"","amount":0,"start_date":%1,"category":"other","day_of_month":1,"end_date":null,"active":true,"remind_days_before":2,"note":""})")
                   .arg(nowLocal);
        // A template falls back to 2 revisions and 30 percent prepayment, while a project falls
        // back to 0 for both although the keys have the same names.
        QTest::newRow("template")
            << "project_templates"
            << QString(
                   R"({"uuid":"u1","name":"","description":"","budget_type":"fixed","budget_amount":0,"hourly_rate":0,"monthly_fee":0,"scope":"","revisions_included":2,"extra_revision_fee":0,"prepayment_percent":30,"created_at":%1})")
                   .arg(now);
    }
    void defaults() {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        const Json want = Json::parse(expected.toStdString());
        // dump() compares key order as well as values.
        QCOMPARE(types().at(type).readWrite(withUuid("{}")).dump(), want.dump());
        // Every key null reads the same as every key missing.
        Json nulls = want;
        // The uuid is spared because a null there is an error, as the first row of wrongTypes_data
        // shows.
        for (auto& [k, v] : nulls.items())
            if (k != "uuid") v = nullptr;
        QCOMPARE(types().at(type).readWrite(nulls).dump(), want.dump());
    }

    // Each row holds one value of a type its field does not accept. Reading must then fail as a
    // whole and not put a default in its place.
    void wrongTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("map");
        QTest::newRow("null uuid") << "clients"
                                   << R"({"uuid":null,"name":"x"})";
        QTest::newRow("numeric uuid") << "tasks"
                                      << R"({"uuid":12})";
        QTest::newRow("text as number") << "clients"
                                        << R"({"name":5})";
        // A fraction is refused, but 2.0 would pass as 2: what counts is whether the value is
        // whole, not how the number is written.
        QTest::newRow("fractional money") << "projects"
                                          << R"({"budget_amount":1.5})";
        QTest::newRow("money as text") << "invoices"
                                       << R"({"discount":"100"})";
        QTest::newRow("optional ref as number") << "projects"
                                                << R"({"client_uuid":3})";
        QTest::newRow("required ref as bool") << "milestones"
                                              << R"({"project_uuid":false})";
        QTest::newRow("bool as int") << "time_entries"
                                     << R"({"billable":1})";
        QTest::newRow("bool as text") << "ledger_entries"
                                      << R"({"paid":"true"})";
        // The number is a valid time in milliseconds, yet a date is accepted as text only.
        QTest::newRow("date as number") << "tasks"
                                        << R"({"due_at":1742536800000})";
        QTest::newRow("instant as map") << "notes"
                                        << R"({"updated_at":{}})";
        // A list field holding a single well-formed item is still refused; it is not wrapped into
        // a list.
        QTest::newRow("checklist not a list") << "tasks"
                                              << R"({"checklist":{"t":"a"}})";
        QTest::newRow("checklist item not a map") << "tasks"
                                                  << R"({"checklist":["a"]})";
        QTest::newRow("checklist done as text") << "tasks"
                                                << R"({"checklist":[{"t":"a","d":"yes"}]})";
        QTest::newRow("attachments not a list") << "tasks"
                                                << R"({"attachments":"a.png"})";
        // Attachment sizes are read more loosely than other numbers, as fractions are cut off
        // there, but text is still refused.
        QTest::newRow("attachment size as text") << "tasks"
                                                 << R"({"attachments":[{"size":"2"}]})";
        QTest::newRow("invoice items not a list") << "invoices"
                                                  << R"({"items":3})";
        // Unlike an attachment size, a quantity must be whole, because invoice totals are exact
        // integer sums.
        QTest::newRow("invoice qty fractional") << "invoices"
                                                << R"({"items":[{"qty":1.5}]})";
        QTest::newRow("rule day fractional") << "ledger_rules"
                                             << R"({"day_of_month":1.5})";
        QTest::newRow("template fee as text") << "project_templates"
                                              << R"({"monthly_fee":"9"})";
        QTest::newRow("payment amount as bool") << "payment_records"
                                                << R"({"amount":true})";
        QTest::newRow("expense note as list") << "expenses"
                                              << R"({"note":[]})";
        QTest::newRow("scope cost fractional") << "scope_changes"
                                               << R"({"extra_cost":0.1})";
    }
    void wrongTypes() {
        QFETCH(QString, type);
        QFETCH(QString, map);
        Json m = Json::parse(map.toStdString());
        // The uuid is added only where the row has none. The rows about a bad uuid keep theirs,
        // and in the others the named field is the one thing wrong.
        if (!m.contains("uuid")) m["uuid"] = "u1";
        // Passes only if this exception type, or one derived from it, is thrown; a different
        // exception fails the test.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, types().at(type).readWrite(m));
    }

    // Enum fields are the exception to the strict reading in wrongTypes: an unusable value becomes
    // the fallback and the rest of the record still loads.
    void unreadableEnumValues_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("project status") << "projects"
                                        << "status"
                                        << "active";
        QTest::newRow("budget type") << "projects"
                                     << "budget_type"
                                     << "fixed";
        QTest::newRow("milestone status") << "milestones"
                                          << "status"
                                          << "pending";
        QTest::newRow("scope status") << "scope_changes"
                                      << "status"
                                      << "proposed";
        QTest::newRow("task status") << "tasks"
                                     << "status"
                                     << "todo";
        QTest::newRow("task priority") << "tasks"
                                       << "priority"
                                       << "medium";
        QTest::newRow("task repeat") << "tasks"
                                     << "repeat"
                                     << "none";
        QTest::newRow("invoice status") << "invoices"
                                        << "status"
                                        << "draft";
        QTest::newRow("pay method") << "payment_records"
                                    << "method"
                                    << "card";
        QTest::newRow("expense category") << "expenses"
                                          << "category"
                                          << "other";
        QTest::newRow("ledger kind") << "ledger_entries"
                                     << "kind"
                                     << "expense";
        QTest::newRow("ledger category") << "ledger_rules"
                                         << "category"
                                         << "other";
        QTest::newRow("template budget") << "project_templates"
                                         << "budget_type"
                                         << "fixed";
    }
    void unreadableEnumValues() {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, fallback);
        // For a milestone, "IN_PROGRESS" gives pending because the stored name is spelt
        // inProgress. Values of the wrong type, such as 1 or an empty list, end the same way.
        const std::string k = key.toStdString();
        // Names it does not know and values that are not names at all: never a failed read.
        const Json bads = Json::parse(R"(["archived", "", "Active", "IN_PROGRESS", 1, 0.5, true, [], {"name":"done"}])");
        for (const Json& bad : bads) {
            // Starts from a fresh map so that one bad value cannot influence the next.
            Json m = withUuid("{}");
            m[k] = bad;
            // The result is checked after writing, so the bad value is not carried through: the
            // fallback's name replaces it.
            QCOMPARE(types().at(type).readWrite(m)[k].get<std::string>(), fallback.toStdString());
        }
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("type");
        // Rows come in the sorted order of the map, named after the collection.
        for (const auto& [name, ops] : types()) QTest::newRow(qPrintable(name)) << name;
    }
    void roundTrip() {
        QFETCH(QString, type);
        // Derived from the type's name, so each type gets its own sequence and the same one again
        // on the next run.
        const quint64 seed = qHash(type) ^ 20250321;
        // The function returns the JSON of a failing record, so comparing with an empty string
        // prints that record when the test fails.
        QCOMPARE(types().at(type).roundTrip(seed, 400), QString());
    }

    void readingKeepsWhatTheRulesAllow() {
        // Values named as readable in the rules, that a careless reader would refuse or change.
        const Project p = Project::fromMap(withUuid(R"({"budget_amount":2.0,"status":"review"})"));
        // A whole number written as 2.0 is accepted, the counterpart of the refused 1.5 in
        // wrongTypes_data.
        QCOMPARE(p.budgetAmount, 2);
        QCOMPARE(p.status, ProjectStatus::review);
        const Milestone ms = Milestone::fromMap(withUuid(R"({"status":"inProgress"})"));
        QCOMPARE(ms.status, MilestoneStatus::inProgress);
        // The map has no project_uuid. The field is a plain string, so a missing value reads as
        // empty and does not fail.
        QCOMPARE(ms.projectUuid, QString());
        const PaymentRecord pay = PaymentRecord::fromMap(withUuid(R"({"amount":-250000})"));
        QCOMPARE(pay.amount, -250000);
        // Comparing the text shows that the amount is written as an integer, without a decimal
        // point or exponent.
        QCOMPARE(pay.toMap()["amount"].dump(), std::string("-250000"));
        const Invoice inv =
            Invoice::fromMap(withUuid(R"({"items":[{"title":"x","unit_price":5}]})"));
        // A line without a quantity counts as one piece; zero would make the line worthless in the
        // total.
        QCOMPARE(inv.items.at(0).qty, 1);
        // Unknown keys from newer versions are ignored, not fatal.
        QCOMPARE(Client::fromMap(withUuid(R"({"name":"a","colour":"red"})")).name, QString("a"));
    }

    void scopeChangeWithoutCreationTimeGetsTheTimeOfReading() {
        const Json m = withUuid("{}");
        const ScopeChange first = ScopeChange::fromMap(m);
        // Moves the clock by 5,000 milliseconds. The map is the same in both reads, so the
        // difference in created times can come from the clock alone.
        clock_->advance(5000);
        const ScopeChange second = ScopeChange::fromMap(m);
        QCOMPARE(second.createdAt.toMSecsSinceEpoch() - first.createdAt.toMSecsSinceEpoch(), 5000);
        // Once written, the value is fixed.
        const Json saved = first.toMap();
        clock_->advance(5000);
        QCOMPARE(ScopeChange::fromMap(saved).createdAt, first.createdAt);
    }

    void attachments_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("image");
        QTest::newRow("fractional size truncated")
            << R"({"size":2.9,"mime":"image/png"})" << qint64(2) << "image/png" << true;
        // Cutting toward zero turns −2.9 into −2; rounding down would give −3. The row also has no
        // mime, which reads as application/octet-stream.
        QTest::newRow("negative fraction toward zero")
            << R"({"size":-2.9})" << qint64(-2) << "application/octet-stream" << false;
        QTest::newRow("no mime") << R"({"name":"a.bin"})" << qint64(0) << "application/octet-stream"
                                 << false;
        // The image/ prefix is not enough: png and jpeg count as images here and svg does not.
        QTest::newRow("svg is no image")
            << R"({"mime":"image/svg+xml"})" << qint64(0) << "image/svg+xml" << false;
        QTest::newRow("jpeg") << R"({"mime":"image/jpeg","size":10})" << qint64(10) << "image/jpeg"
                              << true;
        QTest::newRow("pdf") << R"({"mime":"application/pdf"})" << qint64(0) << "application/pdf"
                             << false;
    }
    void attachments() {
        QFETCH(QString, map);
        QFETCH(qint64, size);
        QFETCH(QString, mime);
        QFETCH(bool, image);
        Json t = withUuid("{}");
        // Json::array makes it explicit that the braces mean a list with one element, since a
        // braced list alone can also be taken for an object.
        t["attachments"] = Json::array({Json::parse(map.toStdString())});
        const TaskItem task = TaskItem::fromMap(t);
        QCOMPARE(task.attachments.size(), 1);
        // Refers into the task's own list, so the task has to outlive it.
        const TaskAttachment& a = task.attachments.at(0);
        QCOMPARE(a.size, size);
        QCOMPARE(a.mime, mime);
        QCOMPARE(a.isImage(), image);
        QCOMPARE(a.uuid, QString());  // an attachment's uuid is not required
    }

    // In copyWith a field that is not named keeps its value. Leaving a field out therefore cannot
    // mean "empty it", and the optional fields have separate clear flags for that.
    void copyWithReplacesAndClears() {
        Project p("p1");
        p.title = "Old";
        p.clientUuid = "c1";
        p.startDate = QDate(2025, 1, 1).startOfDay();
        p.dueDate = QDate(2025, 2, 1).startOfDay();
        // Designated initialisers must follow the order in which the members are declared, here
        // and in the calls below.
        const Project q =
            p.copyWith({.title = "New", .clearClientUuid = true, .clearDueDate = true});
        QCOMPARE(q.uuid, p.uuid);
        QCOMPARE(q.title, QString("New"));
        QVERIFY(!q.clientUuid);
        QCOMPARE(q.startDate, p.startDate);
        QVERIFY(!q.dueDate);
        // A cleared reference is still written, as null; the key does not disappear from the map.
        QVERIFY(q.toMap()["client_uuid"].is_null());
        QCOMPARE(p.title, QString("Old"));  // the original is untouched

        TaskItem t("t1");
        t.projectUuid = "p1";
        t.dueAt = QDate(2025, 1, 1).startOfDay();
        t.doneAt = QDateTime::currentDateTime();
        const TaskItem u = t.copyWith({.clearProjectUuid = true,
                                       .status = TaskStatus::doing,
                                       .clearDueAt = true,
                                       .clearDoneAt = true});
        QVERIFY(!u.projectUuid && !u.dueAt && !u.doneAt);
        QCOMPARE(u.status, TaskStatus::doing);
        QCOMPARE(u.createdAt, t.createdAt);

        Milestone m("m1");
        m.projectUuid = "p1";
        m.dueDate = QDate(2025, 1, 1).startOfDay();
        QVERIFY(!m.copyWith({.clearDueDate = true}).dueDate);
        LedgerRule rule("r1");
        rule.endDate = QDate(2025, 1, 1).startOfDay();
        QVERIFY(!rule.copyWith({.clearEndDate = true}).endDate);
        QCOMPARE(Invoice("i").copyWith({.status = InvoiceStatus::paid}).status,
                 InvoiceStatus::paid);
        // An explicit false has to count as a given value and must not be mistaken for a field
        // left out.
        QCOMPARE(LedgerEntry("l").copyWith({.paid = false}).paid, false);
    }

    // Identifier and name are passed in by the caller, the money and scope terms come from the
    // project, and the creation time comes from the clock. A template has no place for the client
    // or the status.
    void templateFromProjectTakesOnlyTheTerms() {
        Project p("p1");
        p.title = "Site";
        p.clientUuid = "c1";
        p.status = ProjectStatus::done;
        p.budgetType = BudgetType::hourly;
        p.hourlyRate = 500'000;
        p.revisionsIncluded = 3;
        // Chosen because it differs from the 30 that a template gets when the key is missing.
        p.prepaymentPercent = 0;
        p.scope = "pages";
        const ProjectTemplate t = ProjectTemplate::fromProject(p, "Hourly site", "t1");
        QCOMPARE(t.uuid, QString("t1"));
        QCOMPARE(t.name, QString("Hourly site"));
        QCOMPARE(t.budgetType, BudgetType::hourly);
        QCOMPARE(t.hourlyRate, 500'000);
        QCOMPARE(t.revisionsIncluded, 3);
        QCOMPARE(t.prepaymentPercent, 0);  // the project's value, not the read default
        QCOMPARE(t.scope, QString("pages"));
        QCOMPARE(t.createdAt.toMSecsSinceEpoch(), kNow);
    }

    // The check reports instead of throwing: an empty optional means the payload can be read,
    // otherwise the text must mention the offending key.
    void payloadProblemNamesTheKey() {
        QVERIFY(!payloadProblem(Collection::Tasks, withUuid("{}")));
        const auto problem =
            payloadProblem(Collection::Projects, withUuid(R"({"budget_amount":1.5})"));
        // A failed QVERIFY leaves the slot, so the dereference in the next check is reached only
        // when there is a text.
        QVERIFY(problem);
        QVERIFY2(problem->contains("budget_amount"), qPrintable(*problem));
    }

private:
    // Held by pointer so that each run gets a new clock at kNow, whatever an earlier test did with
    // advance().
    std::unique_ptr<FakeClock> clock_;
};

// No window system is needed to run these tests. The moc output follows because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
