/*
 * Answers text queries over several kinds of records from an index of normalised texts held in
 * memory. A repository change only marks the kinds it affects as stale; the next search rebuilds
 * those before it matches anything. A search also remembers which entries matched, so that a query
 * which extends the previous one looks only at them. The remembered matches are positions in the
 * index, hence any change to the data must invalidate them. Const methods refill the index and
 * these matches, so even searches must not run at the same time.
 */
#include "search/global_search.h"

#include "utils/search.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr QChar kSep = QChar(0x1F);  // between the texts of one record; never typed

int at(GlobalSearch::Kind k) {
    return int(k);
}

// Zero gives no text, so such a record cannot be found by typing 0. The sign is dropped: -500 is
// indexed as 500.
QString amountText(qint64 amount) {
    return amount == 0 ? QString() : QString::number(amount < 0 ? -amount : amount);
}

// The texts of one record: the title first, then the key (number) and amount, then the rest.
struct Texts {
    QString title;
    QString key;
    QString amount;
    QStringList rest;

    // The input of the change check in rebuild(). The separator keeps the field borders visible:
    // without it, title "ab" with key "c" would read the same as "a" with "bc".
    QString raw() const {
        QString out = title;
        out += kSep;
        out += key;
        out += kSep;
        out += amount;
        for (const QString& r : rest) {
            out += kSep;
            out += r;
        }
        return out;
    }
};

// QString::contains hashes the term on every call, which over tens of thousands of short texts
// costs more than the scan; the first letter is found by the vectorised character search and the
// rest compared in place.
bool holds(QStringView hay, QStringView term) {
    const qsizetype m = term.size();
    // The last position where the term still fits. It is negative for a term longer than the text,
    // and the loop is then skipped.
    const qsizetype last = hay.size() - m;
    if (m == 0) return true;
    const QChar first = term.front();
    const std::size_t restBytes = std::size_t(m - 1) * sizeof(QChar);
    qsizetype from = 0;
    while (from <= last) {
        // The slice ends at last, so a hit has m - 1 characters after it and the comparison stays
        // inside the text. For "na" in "anna", the n at 1 is followed by another n and fails; the
        // search resumes at 2 and matches there.
        const qsizetype i = hay.sliced(from, last - from + 1).indexOf(first);
        if (i < 0) return false;
        const qsizetype at = from + i;
        if (std::memcmp(hay.data() + at + 1, term.data() + 1, restBytes) == 0) return true;
        from = at + 1;
    }
    return false;
}

}  // namespace

GlobalSearch::GlobalSearch(const Sources& sources, QObject* parent)
    : QObject(parent), sources_(sources) {
    // Nothing is read at construction; the first search builds all kinds.
    stale_.fill(true);
    // The kinds listed for a repository must cover every one whose texts rebuild() takes from it.
    // A lookup added there needs its kind added here, or entries keep outdated names.
    const auto follow = [this](RepoBase& repo, std::initializer_list<Kind> list) {
        // Copied: the list's array lives only as long as this call.
        std::vector<Kind> kinds(list);
        connect(repo.notifier(), &RepoNotifier::changed, this, [this, kinds] { markStale(kinds); });
        // The sources are references, so once one repository is gone none of them is read again:
        // attached_ turns false, searches return nothing, and nothing here sets it back.
        connect(repo.notifier(), &QObject::destroyed, this, [this] {
            attached_ = false;
            for (auto& e : entries_) e.clear();
            lastValid_ = false;
            emit changed();
        });
    };
    // A record's texts hold the names of the records it belongs to.
    follow(sources_.clients, {Kind::Client, Kind::Project, Kind::Invoice, Kind::Payment});
    // A renamed project changes the texts of its tasks, payments and expenses as well, because
    // they contain its title.
    follow(sources_.projects, {Kind::Project, Kind::Task, Kind::Payment, Kind::Expense});
    follow(sources_.tasks, {Kind::Task});
    follow(sources_.invoices, {Kind::Invoice, Kind::Payment});
    follow(sources_.payments, {Kind::Payment});
    follow(sources_.expenses, {Kind::Expense});
    follow(sources_.notes, {Kind::Note});
    follow(sources_.ledger, {Kind::Ledger});
}

void GlobalSearch::markStale(const std::vector<Kind>& kinds) {
    for (Kind k : kinds) stale_[std::size_t(at(k))] = true;
    // A rebuild can move entries, and the remembered positions would then point at other records.
    lastValid_ = false;
    // Emitted last, so a listener that searches at once already gets the rebuilt index.
    emit changed();
}

void GlobalSearch::ensureFresh() const {
    if (!attached_) return;
    for (int k = 0; k < kKinds; ++k)
        if (stale_[std::size_t(k)]) {
            rebuild(Kind(k));
            // Cleared only after the rebuild, so a kind whose rebuild throws stays stale and is
            // tried again.
            stale_[std::size_t(k)] = false;
        }
}

// Collects the texts of all records of the kind, then builds the new entry list in the
// repository's order, taking over the old entries whose texts are unchanged.
void GlobalSearch::rebuild(Kind kind) const {
    // A client without a name goes by its company; a missing client gives an empty text.
    const auto clientName = [this](const std::optional<QString>& uuid) {
        const auto c = sources_.clients.byUuid(uuid);
        return c ? (c->name.isEmpty() ? c->company : c->name) : QString();
    };
    const auto projectTitle = [this](const std::optional<QString>& uuid) {
        const auto p = sources_.projects.byUuid(uuid);
        return p ? p->title : QString();
    };

    std::vector<std::pair<QString, Texts>> rows;
    switch (kind) {
        case Kind::Client:
            for (const Client& r : *sources_.clients.items())
                rows.push_back({r.uuid,
                                {r.name.isEmpty() ? r.company : r.name,
                                 {},
                                 {},
                                 {r.company, r.phone, r.email, r.notes}}});
            break;
        case Kind::Project:
            for (const Project& r : *sources_.projects.items())
                rows.push_back(
                    {r.uuid, {r.title, {}, {}, {clientName(r.clientUuid), r.description}}});
            break;
        case Kind::Task:
            for (const TaskItem& r : *sources_.tasks.items()) {
                QStringList rest{r.note, projectTitle(r.projectUuid)};
                for (const ChecklistItem& c : r.checklist) rest << c.text;
                rows.push_back({r.uuid, {r.title, {}, {}, rest}});
            }
            break;
        case Kind::Invoice:
            for (const Invoice& r : *sources_.invoices.items()) {
                const QString current = clientName(r.clientUuid);
                QStringList rest{r.clientName, r.notes};
                // An invoice carries its own copy of the client's name. When the client is now
                // called something else, both names are indexed and either finds the invoice.
                if (!current.isEmpty() && current != r.clientName) rest << current;
                for (const InvoiceItem& item : r.items) rest << item.title;
                // The number serves as title and as key, so an exact number earns the points for
                // both in score().
                rows.push_back({r.uuid, {r.number, r.number, amountText(r.total()), rest}});
            }
            break;
        case Kind::Payment:
            for (const PaymentRecord& r : *sources_.payments.items()) {
                // The invoice's number goes into the rest, not the key: it finds the payment but
                // earns no key points, which leaves the invoice itself ahead.
                const auto inv = sources_.invoices.byUuid(r.invoiceUuid);
                rows.push_back({r.uuid,
                                {r.note,
                                 {},
                                 amountText(r.amount),
                                 {inv ? inv->number : QString(), clientName(r.clientUuid),
                                  projectTitle(r.projectUuid)}}});
            }
            break;
        case Kind::Expense:
            for (const Expense& r : *sources_.expenses.items())
                rows.push_back(
                    {r.uuid, {r.note, {}, amountText(r.amount), {projectTitle(r.projectUuid)}}});
            break;
        case Kind::Note:
            for (const NoteItem& r : *sources_.notes.items())
                rows.push_back({r.uuid, {r.title, {}, {}, {r.body}}});
            break;
        case Kind::Ledger:
            for (const LedgerEntry& r : *sources_.ledger.items())
                rows.push_back({r.uuid, {r.title, {}, amountText(r.amount), {r.note}}});
            break;
    }

    std::vector<Entry>& entries = entries_[std::size_t(at(kind))];
    // Positions of the old entries by uuid, to find the ones that can be kept.
    QHash<QString, qsizetype> before;
    before.reserve(qsizetype(entries.size()));
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i)
        before.insert(entries[std::size_t(i)].uuid, i);

    std::vector<Entry> next;
    next.reserve(rows.size());
    for (auto& [uuid, texts] : rows) {
        // A hash, not the texts: the index would otherwise hold every text twice more.
        const std::size_t raw = qHash(texts.raw(), std::size_t(0x5eed));
        if (const auto it = before.constFind(uuid); it != before.cend()) {
            Entry& old = entries[std::size_t(*it)];
            if (old.raw == raw) {
                // Moving the old entry saves normalising its texts again; the old list is replaced
                // below anyway.
                next.push_back(std::move(old));
                continue;
            }
        }
        Entry e;
        e.uuid = uuid;
        e.raw = raw;
        e.title = searchNormalize(texts.title);
        e.key = searchNormalize(texts.key);
        QStringList all{texts.title, texts.key, texts.amount};
        all += texts.rest;
        e.hay = SearchQuery::haystack(all);
        next.push_back(std::move(e));
    }
    entries = std::move(next);
}

// Expects an entry that already holds every term, and a non-empty whole. An invoice whose key and
// title are both "12" gets 1000 + 200 + 30 = 1230 for the query "12". For "berg", the title "anna
// berg" gets 20, because the term starts a later word.
int GlobalSearch::score(const Entry& e, const QStringList& terms, const QString& whole) {
    int s = 0;
    if (!e.key.isEmpty()) {
        if (e.key == whole)
            s += 1000;
        else if (e.key.startsWith(whole))
            s += 300;
    }
    if (e.title == whole) s += 200;
    for (const QString& t : terms) {
        // A hit at position 0 is taken by this branch, so the next one can look at the character
        // before the hit. A term found only outside the title counts 1.
        if (e.title.startsWith(t))
            s += 30;
        else if (const qsizetype i = e.title.indexOf(t); i > 0)
            s += e.title.at(i - 1) == QLatin1Char(' ') ? 20 : 10;
        else
            s += 1;
    }
    // An amount typed in full: the record of exactly that amount before those merely holding
    // its digits.
    if (s < 1000) {
        const qsizetype gap = e.hay.indexOf(whole);
        // The query must stand as a whole word. "500" in "rent 500 office" has a space on both
        // sides and earns 100; in "rent 1500" a digit stands before it and it earns nothing.
        if (gap >= 0 && whole.at(0).isDigit()) {
            const bool starts = gap == 0 || e.hay.at(gap - 1) == QLatin1Char(' ');
            const qsizetype end = gap + whole.size();
            const bool ends = end == e.hay.size() || e.hay.at(end) == QLatin1Char(' ');
            if (starts && ends) s += 100;
        }
    }
    return s;
}

std::vector<GlobalSearch::Group> GlobalSearch::search(const QString& query, int perKind) const {
    std::vector<Group> groups;
    const QString whole = searchNormalize(query);
    if (whole.isEmpty() || !attached_) return groups;
    ensureFresh();
    const QStringList terms = whole.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Adding characters can only lose matches: what holds "ann" also holds "an". So the earlier
    // matches are enough when the new query starts with the old one; a shortened or different
    // query scans everything.
    const bool narrow = lastValid_ && !lastQuery_.isEmpty() && whole.startsWith(lastQuery_);

    for (int k = 0; k < kKinds; ++k) {
        const std::vector<Entry>& entries = entries_[std::size_t(k)];
        // Holds all matches of the kind, not just the hits returned, since a longer query may need
        // one that was cut off.
        std::vector<int>& matches = lastMatches_[std::size_t(k)];
        const std::size_t n = narrow ? matches.size() : entries.size();
        std::vector<std::pair<int, int>> scored;  // (score, entry)
        for (std::size_t c = 0; c < n; ++c) {
            const int i = narrow ? matches[c] : int(c);
            const Entry& e = entries[std::size_t(i)];
            bool all = true;
            for (const QString& t : terms)
                if (!holds(e.hay, t)) {
                    all = false;
                    break;
                }
            if (all) scored.emplace_back(score(e, terms, whole), i);
        }
        // Only now, as the loop above reads the old matches when narrowing. It must also come
        // before the skip for kinds without matches, or stale positions would remain.
        matches.clear();
        for (const auto& [sc, i] : scored) matches.push_back(i);
        if (scored.empty()) continue;

        // Equal scores put the shorter title first, then go by title text and uuid. The uuid
        // settles the remaining ties, which matters because partial_sort does not keep equal
        // elements in order.
        const auto better = [&](const std::pair<int, int>& a, const std::pair<int, int>& b) {
            if (a.first != b.first) return a.first > b.first;
            const Entry& x = entries[std::size_t(a.second)];
            const Entry& y = entries[std::size_t(b.second)];
            if (x.title.size() != y.title.size()) return x.title.size() < y.title.size();
            if (x.title != y.title) return x.title < y.title;
            return x.uuid < y.uuid;
        };
        // A negative perKind counts as 0. The group is then still returned with its total but no
        // hits; with 10 matches and perKind 3 it has total 10 and three hits.
        const std::size_t keep = std::min(scored.size(), std::size_t(std::max(perKind, 0)));
        const int total = int(scored.size());
        std::partial_sort(scored.begin(), scored.begin() + std::ptrdiff_t(keep), scored.end(),
                          better);

        Group g{Kind(k), total, {}};
        for (std::size_t i = 0; i < keep; ++i)
            g.hits.push_back(
                {Kind(k), entries[std::size_t(scored[i].second)].uuid, scored[i].first});
        if (keep == 0) g.hits.clear();
        groups.push_back(std::move(g));
    }
    lastQuery_ = whole;
    lastValid_ = true;

    // Groups are ordered by their best hit, and equal ones stay in the order of the kinds. With
    // perKind 0 all compare as 0, so that order is kept throughout.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        const int sa = a.hits.empty() ? 0 : a.hits.front().score;
        const int sb = b.hits.empty() ? 0 : b.hits.front().score;
        return sa > sb;
    });
    return groups;
}
