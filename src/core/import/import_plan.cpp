/*
 * Turns a parsed CSV table into a plan of new clients, projects, tasks and time entries, and
 * writes that plan to the local store. detectFormat and mappingFor work out which column holds
 * which field, and buildPlan reads each row through that mapping with the parsers here. Planning
 * stores nothing: rows either add to the plan or are listed as bad. isCurrent tells whether the
 * repositories still hold the lists the plan was matched against. apply and applyInSteps write the
 * records and return a Batch of their uuids, which undo and undoInSteps use to delete them again.
 */
#include "import/import_plan.h"

#include "db/local_store.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/digits.h"
#include "utils/money.h"
#include "utils/search.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QSet>

#include <limits>

namespace Import {

namespace {

// Indexed by the numeric value of Format, so the order has to follow that enum.
constexpr std::array<const char*, kFormatCount> kFormatNames = {"toggl", "clockify", "harvest",
                                                                "mapped"};
// Indexed by the numeric value of Field, in the same way as kFormatNames.
constexpr std::array<const char*, kFieldCount> kFieldNames = {
    "client",     "project",  "task",     "note",     "billable", "start_date",
    "start_time", "end_date", "end_time", "duration", "rate",     "amount"};

// Lower case, trimmed, inner runs of spaces as one.
QString headerKey(const QString& h) {
    return h.simplified().toLower();
}

// Without a trailing "(…)", such as the currency of "Billable Rate (USD)".
QString baseKey(const QString& h) {
    QString k = headerKey(h);
    if (k.endsWith(QLatin1Char(')'))) {
        const qsizetype open = k.lastIndexOf(QLatin1Char('('));
        // A header that is nothing but a bracket, such as "(USD)", has its bracket at 0 and is
        // kept whole instead of becoming empty.
        if (open > 0) k = k.left(open).trimmed();
    }
    return k;
}

// Names are listed by preference, and the first one found in the header wins. Whole headers are
// compared before any bracket is dropped, so an exact match on a later name beats a bracketed
// match on an earlier one. The result is -1 when nothing matches.
int findColumn(const QStringList& header, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString want = QString::fromLatin1(name);
        for (qsizetype i = 0; i < header.size(); ++i)
            if (headerKey(header[i]) == want) return int(i);
    }
    for (const char* name : names) {
        const QString want = QString::fromLatin1(name);
        for (qsizetype i = 0; i < header.size(); ++i)
            if (baseKey(header[i]) == want) return int(i);
    }
    return -1;
}

// Compares by headerKey and not baseKey, so "Duration (h)" does not count as "duration".
// detectFormat needs that difference to tell its formats apart.
bool hasAll(const QStringList& header, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        bool found = false;
        for (const QString& h : header)
            if (headerKey(h) == QLatin1String(name)) found = true;
        if (!found) return false;
    }
    return true;
}

// Entry i is 10 to the power i. The last one, 10^18, is the largest power of ten that fits in a
// qint64.
constexpr qint64 kPow10[] = {1LL,
                             10LL,
                             100LL,
                             1000LL,
                             10000LL,
                             100000LL,
                             1000000LL,
                             10000000LL,
                             100000000LL,
                             1000000000LL,
                             10000000000LL,
                             100000000000LL,
                             1000000000000LL,
                             10000000000000LL,
                             100000000000000LL,
                             1000000000000000LL,
                             10000000000000000LL,
                             100000000000000000LL,
                             1000000000000000000LL};
// Two decimals of this scale multiply to a scale of 18, the last index of kPow10. A higher limit
// would let scaledRound read past the table.
constexpr int kMaxScale = 9;

// num / den rounded half away from zero; den > 0.
qint64 roundDiv(qint64 num, qint64 den) {
    qint64 q = num / den;
    const qint64 r = num % den;
    const qint64 ar = r < 0 ? -r : r;
    // The same test as 2 × ar >= den, without a doubling that could overflow. For 5 / 2, q is 2
    // and ar is 1, so 1 >= 1 moves q to 3; -5 / 2 gives -3 likewise.
    if (ar >= den - ar) q += num < 0 ? -1 : 1;
    return q;
}

std::optional<qint64> checkedMul(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qMulOverflow(a, b, &r)) return std::nullopt;
    return r;
}

// round(a × b / 3600 × seconds…) helpers share this: round(x.units × y.units × mul / (10^s × div)).
std::optional<qint64> scaledRound(const Decimal& a, const Decimal& b, qint64 mul, qint64 div) {
    // Multiplies everything before the one division, so rounding happens once. The price is larger
    // intermediate values, hence a check on each product; an overflow gives nullopt and not a
    // wrong number.
    auto p = checkedMul(a.units, b.units);
    if (!p) return std::nullopt;
    p = checkedMul(*p, mul);
    if (!p) return std::nullopt;
    auto d = checkedMul(kPow10[a.scale + b.scale], div);
    // roundDiv needs a positive divisor, so a div of zero or less ends here.
    if (!d || *d <= 0) return std::nullopt;
    return roundDiv(*p, *d);
}

// Accepts ASCII 0 to 9 and nothing else: no sign, no space, no empty text. Callers pass text
// through latinDigits first and then convert the accepted parts with toInt or toLongLong.
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

QString formatName(Format f) {
    return QString::fromLatin1(kFormatNames[std::size_t(f)]);
}

QString fieldName(Field f) {
    return QString::fromLatin1(kFieldNames[std::size_t(f)]);
}

Format detectFormat(const QStringList& header) {
    // Tested before Toggl, so a header that would satisfy both sets of names is taken as Clockify.
    if (hasAll(header, {"start date", "start time"}) &&
        (hasAll(header, {"duration (h)"}) || hasAll(header, {"duration (decimal)"})))
        return Format::Clockify;
    if (hasAll(header, {"start date", "start time", "duration", "description"}))
        return Format::Toggl;
    if (hasAll(header, {"date", "hours", "notes"})) return Format::Harvest;
    // With no known set of names the format is Mapped, for which mappingFor looks up a wider
    // choice of column names.
    return Format::Mapped;
}

Mapping mappingFor(Format f, const QStringList& header) {
    Mapping m;
    auto set = [&](Field field, std::initializer_list<const char*> names) {
        // Stores -1 for a field without a column; mappingProblem, slashOrderOf and buildPlan all
        // test for a negative index.
        m[field] = findColumn(header, names);
    };
    set(Field::Client, {"client"});
    set(Field::Project, {"project"});
    set(Field::Task, {"task"});
    switch (f) {
        case Format::Toggl:
            set(Field::Note, {"description"});
            set(Field::Billable, {"billable"});
            set(Field::StartDate, {"start date"});
            set(Field::StartTime, {"start time"});
            set(Field::EndDate, {"end date"});
            set(Field::EndTime, {"end time"});
            set(Field::Duration, {"duration"});
            set(Field::Amount, {"amount"});
            break;
        // "billable rate" and "billable amount" also find headers with a currency, such as
        // "Billable Rate (USD)", through the second pass of findColumn.
        case Format::Clockify:
            set(Field::Note, {"description"});
            set(Field::Billable, {"billable"});
            set(Field::StartDate, {"start date"});
            set(Field::StartTime, {"start time"});
            set(Field::EndDate, {"end date"});
            set(Field::EndTime, {"end time"});
            set(Field::Duration, {"duration (h)", "duration (decimal)"});
            set(Field::Rate, {"billable rate"});
            set(Field::Amount, {"billable amount"});
            break;
        case Format::Harvest:
            set(Field::Note, {"notes"});
            set(Field::Billable, {"billable?"});
            set(Field::StartDate, {"date"});
            set(Field::Duration, {"hours"});
            set(Field::Rate, {"billable rate"});
            set(Field::Amount, {"billable amount"});
            break;
        // Client was already set above and is replaced here by a search over more names. The order
        // inside each list is the preference: "time" is taken as a duration only if none of the
        // clearer names is there.
        case Format::Mapped:
            set(Field::Client, {"client", "customer", "company"});
            set(Field::Note, {"description", "notes", "note", "comment"});
            set(Field::Billable, {"billable", "billable?"});
            set(Field::StartDate, {"start date", "date", "day"});
            set(Field::StartTime, {"start time", "start", "from"});
            set(Field::EndDate, {"end date"});
            set(Field::EndTime, {"end time", "end", "to"});
            set(Field::Duration,
                {"duration", "duration (h)", "hours", "duration (decimal)", "time"});
            set(Field::Rate, {"billable rate", "hourly rate", "rate"});
            set(Field::Amount, {"billable amount", "amount"});
            break;
    }
    return m;
}

// Gives the key of the problem, or an empty string when the mapping can be used. A row needs a
// date, and a length that is either given or worked out from a start and an end time.
QString mappingProblem(const Mapping& m) {
    if (m[Field::StartDate] < 0) return QStringLiteral("import.error_mapping_date");
    if (m[Field::Duration] < 0 && (m[Field::StartTime] < 0 || m[Field::EndTime] < 0))
        return QStringLiteral("import.error_mapping_duration");
    return {};
}

// Reads a number as units and scale, the value being units / 10^scale, so no binary floating point
// is involved. Whatever is left after the signs and separators must be digits, so "12 USD" gives
// nullopt.
std::optional<Decimal> Decimal::parse(const QString& text) {
    QString t;
    t.reserve(text.size());
    for (const QChar c : latinDigits(text)) {
        const char16_t u = c.unicode();
        // Drops grouping marks: space, no-break space, narrow no-break space, the Arabic thousands
        // separator and the apostrophe, so "1 234" and "1'234" both read as 1234.
        if (u == u' ' || u == 0x00A0 || u == 0x202F || u == 0x066C || u == u'\'') continue;
        // The Arabic decimal separator becomes a point, and the Unicode minus below becomes "-",
        // so that the later steps have one form to handle.
        if (u == 0x066B)
            t.append(QLatin1Char('.'));
        else if (u == 0x2212)
            t.append(QLatin1Char('-'));
        else
            t.append(c);
    }
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        // The sign is taken off here and put back at the end. A second sign stays in the text and
        // fails the digit test.
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    if (t.contains(QLatin1Char('.'))) {
        t.remove(QLatin1Char(','));
    } else if (t.count(QLatin1Char(',')) == 1) {
        // "1,500" groups thousands; "12,5" is a decimal comma.
        const qsizetype at = t.indexOf(QLatin1Char(','));
        if (t.size() - at - 1 == 3)
            t.remove(at, 1);
        else
            t[at] = QLatin1Char('.');
    } else {
        // Several commas and no point can only be grouping: "1,234,567" becomes 1234567.
        t.remove(QLatin1Char(','));
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // One side may be empty, so ".5" and "5." are read, but a lone point or an empty text is not.
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    if ((!whole.isEmpty() && !allDigits(whole)) || (!frac.isEmpty() && !allDigits(frac)))
        return std::nullopt;
    if (dot >= 0 && frac.isEmpty() && whole.isEmpty()) return std::nullopt;
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    // Checked after the trailing zeros are gone, so "1.50000000000" passes as units 15 and scale
    // 1, while ten significant decimals are refused.
    if (frac.size() > kMaxScale) return std::nullopt;
    const QString digits = whole + frac;
    qint64 units = 0;
    for (const QChar c : digits) {
        // Builds the units digit by digit and gives up on overflow. "12.5" has the digits 125 and
        // ends as units 125, scale 1.
        if (qMulOverflow(units, qint64(10), &units) ||
            qAddOverflow(units, qint64(c.unicode() - u'0'), &units))
            return std::nullopt;
    }
    return Decimal{negative ? -units : units, int(frac.size())};
}

// Both scales go into the divisor: 25.5 × 2 is 255 × 2 / 10 = 51. The result is nullopt when the
// product does not fit.
std::optional<qint64> roundedProduct(const Decimal& a, const Decimal& b) {
    return scaledRound(a, b, 1, 1);
}

// Returns whole seconds from either h:mm, h:mm:ss or decimal hours; a colon decides which. Empty,
// negative and malformed texts give nullopt, but zero is a valid result that buildPlan turns down
// itself.
std::optional<qint64> parseDuration(const QString& text) {
    const QString t = latinDigits(text).trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (t.contains(QLatin1Char(':'))) {
        const QStringList parts = t.split(QLatin1Char(':'));
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        // Minutes need two digits, so "1:5" is refused instead of being read as 1:05 or 1:50.
        if (!allDigits(parts[0]) || !allDigits(parts[1]) || parts[1].size() != 2)
            return std::nullopt;
        bool ok = false;
        const qint64 h = parts[0].toLongLong(&ok);
        // The cap keeps h * 3600 far inside the range of qint64.
        if (!ok || h > 10'000'000) return std::nullopt;
        const int m = parts[1].toInt();
        if (m > 59) return std::nullopt;
        qint64 s = 0;
        if (parts.size() == 3) {
            const auto sec = Decimal::parse(parts[2]);
            // Decimal::parse would accept a sign or a leading point, so the first character is
            // tested to be a digit.
            if (!sec || sec->units < 0 || parts[2].size() < 2 || !parts[2][0].isDigit())
                return std::nullopt;
            // Fractions of a second are rounded: "0:00:05.6" has units 56 and scale 1 and gives 6.
            // "59.7" may therefore round up to 60 and is kept, while a plain "60" is refused.
            s = roundDiv(sec->units, kPow10[sec->scale]);
            if (s > 60 || (s == 60 && sec->units == 60 * kPow10[sec->scale])) return std::nullopt;
        }
        return h * 3600 + m * 60 + s;
    }
    const auto hours = Decimal::parse(t);
    if (!hours || hours->units < 0) return std::nullopt;
    // The second factor is a plain 1, so this is hours × 3600 rounded once: "1.5" is 15 × 3600 /
    // 10 = 5400.
    return scaledRound(*hours, Decimal{1, 0}, 3600, 1);
}

std::optional<QTime> parseTime(const QString& text) {
    QString t = latinDigits(text).trimmed().toLower();
    // Makes "a.m." and "p.m." end in "am" and "pm". It also joins "12.30" into "1230", which has
    // no colon and is refused below.
    t.remove(QLatin1Char('.'), Qt::CaseSensitive);
    int half = 0;  // 1 am, 2 pm
    if (t.endsWith(QLatin1String("am")))
        half = 1;
    else if (t.endsWith(QLatin1String("pm")))
        half = 2;
    // Cuts the suffix and the space before it, so "9:05 pm" leaves "9:05" for the split.
    if (half) t = t.chopped(2).trimmed();
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    for (const QString& p : parts)
        if (!allDigits(p) || p.size() > 2) return std::nullopt;
    int h = parts[0].toInt();
    const int m = parts[1].toInt();
    const int s = parts.size() == 3 ? parts[2].toInt() : 0;
    if (parts[1].size() != 2 || (parts.size() == 3 && parts[2].size() != 2)) return std::nullopt;
    if (half) {
        if (h < 1 || h > 12) return std::nullopt;
        // 12 counts as 0 within its half of the day: 12 am gives 0, 12 pm gives 12 and 3 pm gives
        // 15.
        h = (h % 12) + (half == 2 ? 12 : 0);
    }
    const QTime out(h, m, s);
    // Catches what the digit tests let through, such as 24:00 or 10:75.
    if (!out.isValid()) return std::nullopt;
    return out;
}

// slashOrder matters only for dates with slashes that end in the year. A year has to be written
// with four digits, so a short form such as 03/04/24 is refused and not guessed at.
std::optional<QDate> parseDate(const QString& text, DayOrder slashOrder) {
    const QString t = latinDigits(text).trimmed();
    // Eight digits without a separator are year, month, day: 20240305 is 5 March 2024.
    if (t.size() == 8 && allDigits(t)) {
        const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), t.right(2).toInt());
        return d.isValid() ? std::optional(d) : std::nullopt;
    }
    QChar sep;
    // The first separator found splits the whole text. A mixed form such as 2024-03/05 then yields
    // two parts and is refused.
    for (const QChar c : t)
        if (c == u'-' || c == u'/' || c == u'.') {
            sep = c;
            break;
        }
    if (sep.isNull()) return std::nullopt;
    const QStringList p = t.split(sep);
    if (p.size() != 3) return std::nullopt;
    for (const QString& part : p)
        if (!allDigits(part)) return std::nullopt;
    int y = 0, m = 0, d = 0;
    // With the year in front, month and day follow in that order whatever the separator or
    // slashOrder.
    if (p[0].size() == 4 && p[1].size() <= 2 && p[2].size() <= 2) {
        y = p[0].toInt(), m = p[1].toInt(), d = p[2].toInt();
    } else if (p[2].size() == 4 && p[0].size() <= 2 && p[1].size() <= 2) {
        y = p[2].toInt();
        // Points and dashes mean day first: 05.03.2024 is 5 March, while 05/03/2024 is 3 May under
        // MonthFirst.
        const bool monthFirst = sep == u'/' && slashOrder == DayOrder::MonthFirst;
        m = monthFirst ? p[0].toInt() : p[1].toInt();
        d = monthFirst ? p[1].toInt() : p[0].toInt();
    } else {
        return std::nullopt;
    }
    const QDate out(y, m, d);
    // Refuses dates that do not exist, such as 30 February.
    if (!out.isValid()) return std::nullopt;
    return out;
}

std::optional<bool> parseBillable(const QString& text) {
    const QString t = text.trimmed().toLower();
    // An empty text counts as billable, so a file without that column or with a blank cell imports
    // as billable. An unknown word gives nullopt, and buildPlan rejects the row.
    static const QStringList yes = {QString(), "yes", "y", "true", "1", "billable"};
    static const QStringList no = {"no", "n", "false", "0", "non-billable", "not billable"};
    if (yes.contains(t)) return true;
    if (no.contains(t)) return false;
    return std::nullopt;
}

// Takes the three lists that names are matched against. buildPlan keeps them in the plan as
// seenClients, seenProjects and seenTasks for isCurrent to compare.
Existing Existing::current() {
    return {clientsRepoProvider().items(), projectsRepoProvider().items(),
            tasksRepoProvider().items()};
}

namespace {

// Slash dates are month first unless a day above 12 shows in the first place (and none in the
// second) somewhere in the file.
DayOrder slashOrderOf(const CsvTable& table, const Mapping& m) {
    // One order is chosen for the whole file because a date such as 03/04/2024 does not show it
    // alone. 13/04/2024 in any row makes it day first, unless another row has a second part above
    // 12.
    bool firstBig = false, secondBig = false;
    for (const Field f : {Field::StartDate, Field::EndDate}) {
        const int col = m[f];
        if (col < 0) continue;
        for (const CsvTable::Row& row : table.rows) {
            if (col >= row.fields.size()) continue;
            const QString t = latinDigits(row.fields[col]).trimmed();
            const QStringList p = t.split(QLatin1Char('/'));
            // Skips texts that are not three parts split by slashes, and dates that start with the
            // year, whose first part would look like a large day.
            if (p.size() != 3 || p[0].size() > 2) continue;
            if (p[0].toInt() > 12) firstBig = true;
            if (p[1].toInt() > 12) secondBig = true;
        }
    }
    return firstBig && !secondBig ? DayOrder::DayFirst : DayOrder::MonthFirst;
}

QString pairKey(const QString& a, const QString& b) {
    // The control character between the parts keeps different pairs apart: "ab" with "c" and "a"
    // with "bc" would otherwise share a key.
    return a + QChar(0x1F) + b;
}

// Matches names from the file to records and creates a record in the plan for a name it cannot
// match. Each new record joins the lookup tables at once, so later rows with the same name reuse
// it. A row has to ask for client, project and task in that order, since each lookup takes the
// uuid the one before gave.
class Planner {
public:
    Planner(const Existing& e, Plan& plan) : plan_(plan) {
        if (e.clients)
            for (const Client& c : *e.clients) {
                // A client can be found by its name or its company. When two records share a key,
                // the one indexed first keeps it.
                for (const QString* n : {&c.name, &c.company}) {
                    const QString k = key(*n);
                    if (!k.isEmpty() && !clients_.contains(k)) clients_.insert(k, {c.uuid, *n});
                }
            }
        if (e.projects)
            for (const Project& p : *e.projects) {
                const QString k = key(p.title);
                if (k.isEmpty()) continue;
                // A project without a client gets an empty first part, the same key that project()
                // builds for a row without a client.
                const QString pk = pairKey(p.clientUuid.value_or(QString()), k);
                if (!projects_.contains(pk)) projects_.insert(pk, {p.uuid, p.title});
                if (!projectsByTitle_.contains(k)) projectsByTitle_.insert(k, {p.uuid, p.title});
            }
        if (e.tasks)
            for (const TaskItem& t : *e.tasks) {
                const QString k = key(t.title);
                // Tasks are looked up within their project, so one that belongs to no project
                // cannot match a row.
                if (k.isEmpty() || !t.projectUuid) continue;
                const QString tk = pairKey(*t.projectUuid, k);
                if (!tasks_.contains(tk)) tasks_.insert(tk, {t.uuid, t.title});
            }
        // Read once, so that the tasks created by one import share the same createdAt.
        now_ = Clock::now();
    }

    std::optional<QString> client(const QString& name) {
        // No name means no client, which is not an error: the project is then looked up without
        // one.
        if (name.isEmpty()) return std::nullopt;
        const QString k = key(name);
        if (auto it = clients_.constFind(k); it != clients_.cend()) {
            // Does nothing for a client this import created, as noteExisting checks created_
            // itself.
            noteExisting(seenClients_, it->uuid, it->name, plan_.clients);
            return it->uuid;
        }
        Client c(newUuid());
        c.name = name;
        clients_.insert(k, {c.uuid, name});
        created_.insert(c.uuid);
        plan_.newClients.push_back(c);
        ++plan_.clients.created;
        return c.uuid;
    }

    // The project's uuid and, when it is created by this import, its position in newProjects.
    std::pair<QString, int> project(const QString& title,
                                    const std::optional<QString>& clientUuid) {
        // Looks for the title under the row's client first. The title alone is enough only when
        // the row names no client; a row that does name one gets a new project if that client has
        // none with this title.
        const QString k = key(title);
        const QString pk = pairKey(clientUuid.value_or(QString()), k);
        const Named* found = nullptr;
        if (auto it = projects_.constFind(pk); it != projects_.cend())
            found = &*it;
        else if (auto byTitle = projectsByTitle_.constFind(k);
                 !clientUuid && byTitle != projectsByTitle_.cend())
            found = &*byTitle;
        if (found) {
            const Named hit = *found;
            // A project made by an earlier row is not counted as existing. Its position is
            // returned again so that a later row can still fill in the rate.
            if (created_.contains(hit.uuid)) return {hit.uuid, newProjectAt_.value(hit.uuid, -1)};
            noteExisting(seenProjects_, hit.uuid, hit.name, plan_.projects);
            return {hit.uuid, -1};
        }
        Project p(newUuid());
        p.title = title;
        p.clientUuid = clientUuid;
        projects_.insert(pk, {p.uuid, title});
        created_.insert(p.uuid);
        // Taken before the push_back, so the size is the index the project is about to get. An
        // index stays valid as the vector grows, where a pointer might not.
        newProjectAt_.insert(p.uuid, int(plan_.newProjects.size()));
        plan_.newProjects.push_back(p);
        ++plan_.projects.created;
        return {p.uuid, int(plan_.newProjects.size()) - 1};
    }

    std::optional<QString> task(const QString& title, const QString& projectUuid) {
        // An entry may go without a task, so an empty title creates nothing.
        if (title.isEmpty()) return std::nullopt;
        // The project's uuid is part of the key, so "Design" in two projects makes two tasks.
        const QString tk = pairKey(projectUuid, key(title));
        if (auto it = tasks_.constFind(tk); it != tasks_.cend()) {
            if (!created_.contains(it->uuid))
                noteExisting(seenTasks_, it->uuid, it->name, plan_.tasks);
            return it->uuid;
        }
        TaskItem t(newUuid());
        t.title = title;
        t.projectUuid = projectUuid;
        t.createdAt = now_;
        tasks_.insert(tk, {t.uuid, title});
        created_.insert(t.uuid);
        plan_.newTasks.push_back(t);
        ++plan_.tasks.created;
        return t.uuid;
    }

private:
    struct Named {
        QString uuid;
        QString name;
    };

    // The normal form of a name, remembered: a file names the same few projects on every row.
    QString key(const QString& name) {
        if (auto it = keys_.constFind(name); it != keys_.cend()) return *it;
        const QString k = searchNormalize(name);
        keys_.insert(name, k);
        return k;
    }

    void noteExisting(QSet<QString>& seen, const QString& uuid, const QString& name,
                      NameCount& count) {
        // Counts a record once however many rows name it, and leaves out the ones this import
        // created, which are counted as created.
        if (created_.contains(uuid) || seen.contains(uuid)) return;
        seen.insert(uuid);
        ++count.existing;
        plan_.existingNames.append(name);
    }

    // Writes straight into the caller's plan, which therefore has to outlive the planner.
    Plan& plan_;
    QDateTime now_;
    QHash<QString, QString> keys_;
    // clients_ and projectsByTitle_ are keyed by the normal name, projects_ by client uuid and
    // title, tasks_ by project uuid and title.
    QHash<QString, Named> clients_, projects_, projectsByTitle_, tasks_;
    QHash<QString, int> newProjectAt_;
    QSet<QString> created_, seenClients_, seenProjects_, seenTasks_;
};

}  // namespace

// Goes through the rows once and makes one time entry from each good one. A problem with the whole
// file is reported in plan.problem with no entries, while a problem with one row goes to badRows
// and the rest carry on.
Plan buildPlan(const CsvTable& table, const Settings& settings, const Existing& existing,
               const Progress& progress) {
    Plan plan;
    plan.format = settings.format;
    plan.seenClients = existing.clients;
    plan.seenProjects = existing.projects;
    plan.seenTasks = existing.tasks;
    const Mapping& m = settings.mapping;
    if (table.header.isEmpty()) {
        plan.problem = QStringLiteral("import.error_empty");
        return plan;
    }
    plan.problem = mappingProblem(m);
    if (!plan.problem.isEmpty()) return plan;

    // Needs a look at every row, so it is settled before the first date is parsed.
    const DayOrder order = slashOrderOf(table, m);
    Planner planner(existing, plan);
    const int total = int(table.rows.size());
    plan.newEntries.reserve(table.rows.size());
    const std::optional<Decimal>& toman = settings.tomanPerUnit;

    for (int i = 0; i < total; ++i) {
        // Asked before the first row and then every 4096 rows. When it returns false, a new plan
        // with only the format and the problem is returned, so no half-built records reach the
        // caller.
        if (progress && i % 4096 == 0 && !progress(i, total)) {
            Plan cancelled;
            cancelled.format = settings.format;
            cancelled.problem = QStringLiteral("import.cancelled");
            return cancelled;
        }
        const CsvTable::Row& row = table.rows[std::size_t(i)];
        auto value = [&](Field f) {
            const int col = m[f];
            // A field without a column and a row too short to reach it both read as empty text.
            return col >= 0 && col < row.fields.size() ? row.fields[col].trimmed() : QString();
        };
        auto bad = [&](const char* reason, const QString& text = {}) {
            plan.badRows.push_back({row.line, QString::fromLatin1(reason), text});
        };
        // An open quote has swallowed the rest of the file, so the fields of this row cannot be
        // relied on.
        if (row.unterminated) {
            bad("import.error_quote");
            continue;
        }
        const QString projectName = value(Field::Project);
        if (projectName.isEmpty()) {
            bad("import.error_no_project");
            continue;
        }
        const QString dateText = value(Field::StartDate);
        const auto date = parseDate(dateText, order);
        if (!date) {
            bad("import.error_date", dateText);
            continue;
        }
        // A row with a date but no start time begins at midnight.
        QTime time(0, 0);
        const QString timeText = value(Field::StartTime);
        if (!timeText.isEmpty()) {
            const auto t = parseTime(timeText);
            if (!t) {
                bad("import.error_time", timeText);
                continue;
            }
            time = *t;
        }
        const QDateTime start(*date, time);
        qint64 seconds = 0;
        const QString durationText = value(Field::Duration);
        // A given duration wins over the end time, which is then not read at all.
        if (!durationText.isEmpty()) {
            const auto d = parseDuration(durationText);
            if (!d) {
                bad("import.error_duration", durationText);
                continue;
            }
            seconds = *d;
        } else {
            const QString endDateText = value(Field::EndDate);
            const QString endTimeText = value(Field::EndTime);
            // Without an end date the entry ends on its start date. 23:00 to 01:00 then comes out
            // negative and is rejected below.
            const auto endDate = endDateText.isEmpty() ? date : parseDate(endDateText, order);
            const auto endTime = parseTime(endTimeText);
            // The start time must be present here, since the midnight default would make up a
            // length: an end at 17:00 would count as 17 hours.
            if (!endDate || !endTime || timeText.isEmpty()) {
                bad("import.error_duration",
                    endDateText.isEmpty() ? endTimeText : endDateText + u' ' + endTimeText);
                continue;
            }
            seconds = start.secsTo(QDateTime(*endDate, *endTime));
            if (seconds < 0) {
                bad("import.error_duration", endDateText + u' ' + endTimeText);
                continue;
            }
        }
        // Also catches durations that round to nothing: 0.0001 hours is 0.36 seconds and becomes
        // 0.
        if (seconds == 0) {
            bad("import.error_duration_zero", durationText);
            continue;
        }
        const QString billableText = value(Field::Billable);
        const auto billable = parseBillable(billableText);
        if (!billable) {
            bad("import.error_billable", billableText);
            continue;
        }
        // Toman an hour: the rate as given, or the amount over the hours.
        std::optional<qint64> rateToman;
        const QString rateText = value(Field::Rate);
        const QString amountText = value(Field::Amount);
        if (!rateText.isEmpty() || !amountText.isEmpty()) {
            // The rate wins when both are filled in. The amount is used only when the rate is
            // empty.
            const bool fromRate = !rateText.isEmpty();
            const QString& text = fromRate ? rateText : amountText;
            const auto d = Decimal::parse(text);
            if (!d || d->units < 0) {
                bad("import.error_rate", text);
                continue;
            }
            // A zero rate or amount leaves rateToman unset, the same as an empty cell.
            if (!d->isZero()) {
                if (!toman) {
                    // Without a conversion value the row is still imported, only without its rate;
                    // the flag lets the caller know.
                    plan.ratesWithoutToman = true;
                } else {
                    // With toman at 60000, a rate of 25.5 gives 255 × 60000 / 10 = 1530000. An
                    // amount of 30 for 5400 seconds gives 30 × 60000 × 3600 / 5400 = 1200000 an
                    // hour.
                    rateToman = fromRate ? roundedProduct(*d, *toman)
                                         : scaledRound(*d, *toman, 3600, seconds);
                    if (!rateToman || !Money::inRange(*rateToman)) {
                        bad("import.error_rate", text);
                        continue;
                    }
                }
            }
        }

        // The checks that can reject a row all come before this point, so a bad row never leaves
        // behind a client, project or task that no entry uses.
        const auto clientUuid = planner.client(value(Field::Client));
        const auto [projectUuid, newAt] = planner.project(projectName, clientUuid);
        const auto taskUuid = planner.task(value(Field::Task), projectUuid);
        if (rateToman && *rateToman > 0 && newAt >= 0) {
            Project& p = plan.newProjects[std::size_t(newAt)];
            // The first row with a positive rate sets it, and later rows with another rate do not
            // change it. Projects that existed before have a newAt of -1 and keep their own rate.
            if (p.hourlyRate == 0) {
                p.budgetType = BudgetType::hourly;
                p.hourlyRate = *rateToman;
            }
        }

        TimeEntry e(newUuid());
        e.projectUuid = projectUuid;
        e.taskUuid = taskUuid;
        // A QDateTime built from a date and a time alone is in local time, so the file's times are
        // read in the zone of this device.
        e.startedAt = start;
        e.durationSeconds = seconds;
        e.note = value(Field::Note);
        e.billable = *billable;
        plan.newEntries.push_back(std::move(e));
        ++plan.timeEntries;
        plan.totalSeconds += seconds;
        if (*billable) {
            plan.billableSeconds += seconds;
            if (rateToman) {
                // Rounded entry by entry: 1200000 an hour for 5400 seconds adds 1200000 × 5400 /
                // 3600 = 1800000. Only rows that bring a rate count here; the rate of an existing
                // project is not looked up.
                if (const auto amount =
                        scaledRound(Decimal{*rateToman, 0}, Decimal{seconds, 0}, 1, 3600))
                    plan.billableAmount = qMax<qint64>(0, plan.billableAmount + *amount);
            }
        }
    }
    // Reports the end even when the row count is no multiple of 4096. The answer is ignored, as
    // there is nothing left to cancel.
    if (progress) progress(total, total);
    return plan;
}

// To be asked before applying a plan: if one of the three lists has changed, names may have been
// matched against records that are no longer the same. Time entries are not compared, as buildPlan
// does not match against them.
bool isCurrent(const Plan& plan) {
    return plan.seenClients == clientsRepoProvider().items() &&
           plan.seenProjects == projectsRepoProvider().items() &&
           plan.seenTasks == tasksRepoProvider().items();
}

namespace {

template <typename T>
void putAll(const std::vector<T>& records, QStringList& written) {
    // The uuid is noted after its put has returned, so when a put throws, the list holds the
    // records that went in before it and undo can take them back.
    for (const T& r : records) {
        LocalStore::put(T::kCollection, r.uuid, r.toMap());
        written.append(r.uuid);
    }
}

// Makes the repositories pick up what was written to or deleted from the store directly. It runs
// after the whole batch, not after each record.
void refreshBatch(const Batch& b) {
    refreshRepo(Collection::Clients, b.clients);
    refreshRepo(Collection::Projects, b.projects);
    refreshRepo(Collection::Tasks, b.tasks);
    refreshRepo(Collection::TimeEntries, b.entries);
}

void removeAll(Collection c, const QStringList& uuids) {
    for (const QString& u : uuids) LocalStore::softDelete(c, u);
}

}  // namespace

// Deletes by the uuids noted while writing, so records that were there before the import are left
// alone.
void Batch::undo() const {
    // Children first, so no screen shows an entry whose project is already gone.
    removeAll(Collection::TimeEntries, entries);
    removeAll(Collection::Tasks, tasks);
    removeAll(Collection::Projects, projects);
    removeAll(Collection::Clients, clients);
    refreshBatch(*this);
    RepoDetail::noteLocalChange();
}

// Writes the whole plan in one blocking call; applyInSteps does the same work in chunks. On
// failure it takes back what was written and passes the error on.
Batch apply(const Plan& plan) {
    Batch b;
    try {
        // Parents first: a record written is never without the one it names.
        putAll(plan.newClients, b.clients);
        putAll(plan.newProjects, b.projects);
        putAll(plan.newTasks, b.tasks);
        putAll(plan.newEntries, b.entries);
    } catch (...) {
        try {
            // b lists just the records written so far. An error from undo is swallowed so that the
            // caller gets the one that stopped the import.
            b.undo();
        } catch (...) {
        }
        throw;
    }
    // The lists change once per collection, not once per record.
    refreshBatch(b);
    RepoDetail::noteLocalChange();
    return b;
}

namespace {

// Writes records [from, to) of one list; false when the list is done.
template <typename T>
void putRange(const std::vector<T>& records, size_t from, size_t to, QStringList& written) {
    // to may lie past the end, since callers pass from + chunk for the last chunk too.
    for (size_t i = from; i < to && i < records.size(); ++i) {
        LocalStore::put(T::kCollection, records[i].uuid, records[i].toMap());
        written.append(records[i].uuid);
    }
}

}  // namespace

// Takes the batch by shared pointer and the callback by value, so both live in the coroutine's
// frame while it is suspended; a reference could dangle by the time it resumes.
QCoro::Task<void> Batch::undoInSteps(std::shared_ptr<const Batch> batch,
                                     std::function<void(int, int)> progress, int step) {
    using namespace std::chrono_literals;
    // At least 1, because a step of 0 would never move from forward.
    const qsizetype chunk = std::max(1, step);
    const Batch& b = *batch;
    const qsizetype total =
        b.entries.size() + b.tasks.size() + b.projects.size() + b.clients.size();
    qsizetype done = 0;
    std::exception_ptr error;
    // Children first, as in one go.
    const std::array<std::pair<Collection, const QStringList*>, 4> lists{
        {{Collection::TimeEntries, &b.entries},
         {Collection::Tasks, &b.tasks},
         {Collection::Projects, &b.projects},
         {Collection::Clients, &b.clients}}};
    for (const auto& [collection, uuids] : lists) {
        for (qsizetype from = 0; from < uuids->size() && !error; from += chunk) {
            try {
                for (qsizetype i = from; i < std::min(from + chunk, uuids->size()); ++i)
                    LocalStore::softDelete(collection, uuids->at(i));
            } catch (...) {
                // Kept for later instead of thrown at once, so that the lists are still refreshed
                // for the records already deleted.
                error = std::current_exception();
                break;
            }
            // The last chunk may be short: with 250 uuids and a chunk of 100, done grows by 100,
            // 100 and 50.
            done += std::min(chunk, uuids->size() - from);
            if (progress) progress(int(done), int(total));
            // Hands control back to the event loop between chunks, so the interface can repaint
            // and show the progress.
            co_await QCoro::sleepFor(0ms);
        }
        if (error) break;
    }
    // Runs after a failure as well, so the repositories match what the store holds by then.
    refreshBatch(b);
    RepoDetail::noteLocalChange();
    if (error) std::rethrow_exception(error);
}

// The coroutine form of apply. It shares ownership of the plan, so the records stay alive across
// the suspensions, and it yields to the event loop after each chunk.
QCoro::Task<Batch> applyInSteps(std::shared_ptr<const Plan> plan,
                                std::function<void(int, int)> progress, int step) {
    using namespace std::chrono_literals;
    const size_t chunk = size_t(std::max(1, step));
    const size_t total = plan->newClients.size() + plan->newProjects.size() +
                         plan->newTasks.size() + plan->newEntries.size();
    Batch b;
    size_t done = 0;
    bool failed = false;
    std::exception_ptr error;
    // Parents first, as in one go: a record written is never without the one it names.
    for (int list = 0; list < 4 && !failed; ++list) {
        // The four lists hold different types, so a number picks the list: 0 clients, 1 projects,
        // 2 tasks, 3 entries. The same numbering chooses the putRange call below.
        const size_t size = list == 0   ? plan->newClients.size()
                            : list == 1 ? plan->newProjects.size()
                            : list == 2 ? plan->newTasks.size()
                                        : plan->newEntries.size();
        for (size_t from = 0; from < size && !failed; from += chunk) {
            try {
                // putRange notes each uuid in b directly, so a chunk that fails halfway still
                // leaves its written records listed for undo.
                if (list == 0) putRange(plan->newClients, from, from + chunk, b.clients);
                if (list == 1) putRange(plan->newProjects, from, from + chunk, b.projects);
                if (list == 2) putRange(plan->newTasks, from, from + chunk, b.tasks);
                if (list == 3) putRange(plan->newEntries, from, from + chunk, b.entries);
            } catch (...) {
                error = std::current_exception();
                failed = true;
                break;
            }
            done += std::min(chunk, size - from);
            if (progress) progress(int(done), int(total));
            co_await QCoro::sleepFor(0ms);
        }
    }
    // Undoes in one go, without further suspensions. undo refreshes the repositories itself, so
    // this path needs no refresh of its own.
    if (failed) {
        try {
            b.undo();
        } catch (...) {
        }
        // Rethrows the error from the write, not one that undo may have raised.
        std::rethrow_exception(error);
    }
    // The repositories are refreshed only now, so the lists are not rebuilt for each chunk while
    // the writing goes on.
    refreshBatch(b);
    RepoDetail::noteLocalChange();
    co_return b;
}

}  // namespace Import
