/*
 * Keeps the process-wide table of repositories and hands them out by record type or by collection.
 * A slot is filled on the first request, while reloads and refreshes pass over slots still empty.
 * The helpers in RepoDetail split decoding over threads, keep the list of entries that could not
 * be read and announce local changes. The table, the unreadable lists and the thread limit share
 * one state object that has no lock.
 */
#include "repos/repos.h"

#include "repos/stored_reader.h"

#include <QLoggingCategory>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <thread>

#include <array>
#include <map>

Q_LOGGING_CATEGORY(lcRepos, "zelvant.repos")

namespace {

// The slot index is the numeric value of the Collection, so the enum's values must run from 0
// without gaps.
struct State {
    std::array<std::unique_ptr<RepoBase>, kAllCollections.size()> repos;
    // An ordered map, which is what gives unreadableRecords() its collection order.
    std::map<Collection, std::vector<UnreadableRecord>> unreadable;
    QSet<QString> logged;  // "collection/uuid/reason": each problem is logged once per run
    int maxDecodeThreads = 4;
};

State& state() {
    static State s;
    return s;
}

// The cast back to EntityRepo<T> holds because the slot for T::kCollection is filled here and
// nowhere else, with exactly that type. The reference stays good until resetAll().
template <typename T>
EntityRepo<T>& holder() {
    auto& slot = state().repos[std::size_t(T::kCollection)];
    if (!slot) slot = std::make_unique<EntityRepo<T>>();
    return static_cast<EntityRepo<T>&>(*slot);
}

void reloadIfCreated(Collection c) {
    if (auto& slot = state().repos[std::size_t(c)]) slot->reload();
}

}  // namespace

namespace RepoDetail {

// Exceptions from directly connected listeners end here, so a failed notice cannot make a local
// save or remove look failed.
void noteLocalChange() {
    try {
        emit Repos::events().localChange();
    } catch (const std::exception& e) {
        qCDebug(lcRepos) << "sync notice failed:" << e.what();
    } catch (...) {
        qCDebug(lcRepos) << "sync notice failed";
    }
}

// Calls fn(begin, end) over [0, n), on several threads when n is large enough. fn must not call
// reportUnreadable(), which writes the shared state without a lock. With n = 10001, eight cores
// and a limit of 4, threads is min(8, 4, 4) = 4 and the slices start at 0, 2501, 5002 and 7503;
// the last has 2498 items.
void runChunked(std::size_t n, const std::function<void(std::size_t, std::size_t)>& fn) {
    // Decoding a large collection is CPU-bound JSON work; the slices share nothing writable.
    constexpr std::size_t kMinPerThread = 2048;
    const std::size_t threads = std::min<std::size_t>(
        {std::size_t(qMax(1, QThread::idealThreadCount())), std::size_t(qMax(1, state().maxDecodeThreads)),
         n / kMinPerThread});
    // Below 4096 items n / kMinPerThread is 0 or 1, so everything runs on the calling thread.
    if (threads <= 1) {
        fn(0, n);
        return;
    }
    std::vector<std::thread> pool;
    std::vector<std::exception_ptr> errors(threads);
    // Rounded up, so that the slices cover n even when it does not divide evenly.
    const std::size_t slice = (n + threads - 1) / threads;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back([&, t] {
            // An exception leaving a thread's function would end the process. Each thread writes
            // its own element of errors, so no lock is needed.
            try {
                fn(t * slice, std::min(n, (t + 1) * slice));
            } catch (...) {
                errors[t] = std::current_exception();
            }
            StoredReader::releaseThreadReader();
        });
    // The caller takes the first slice itself. Its exception has to wait: unwinding now would
    // destroy joinable threads, which terminates the process.
    try {
        fn(0, slice);
    } catch (...) {
        errors[0] = std::current_exception();
    }
    for (auto& th : pool) th.join();
    // When several slices fail, the error of the earliest one is thrown and the others are
    // dropped.
    for (const auto& e : errors)
        if (e) std::rethrow_exception(e);
}

void beginLoad(Collection c) {
    state().unreadable.erase(c);
}

void forgetUnreadable(Collection c, const QSet<QString>& uuids) {
    auto it = state().unreadable.find(c);
    if (it == state().unreadable.end()) return;
    std::erase_if(it->second, [&](const UnreadableRecord& r) { return uuids.contains(r.uuid); });
}

// The entry is listed on every call, but logged only when this reason is new for the record.
void reportUnreadable(Collection c, const QString& uuid, const QString& reason) {
    state().unreadable[c].push_back({c, uuid, reason});
    const QString key = collectionName(c) + u'/' + uuid + u'/' + reason;
    if (state().logged.contains(key)) return;
    state().logged.insert(key);
    qCWarning(lcRepos).noquote() << "skipped unreadable record" << collectionName(c) << uuid << ":"
                                 << reason;
}

}  // namespace RepoDetail

EntityRepo<Client>& clientsRepoProvider() {
    return holder<Client>();
}
EntityRepo<Project>& projectsRepoProvider() {
    return holder<Project>();
}
EntityRepo<Milestone>& milestonesRepoProvider() {
    return holder<Milestone>();
}
EntityRepo<TaskItem>& tasksRepoProvider() {
    return holder<TaskItem>();
}
EntityRepo<TimeEntry>& timeEntriesRepoProvider() {
    return holder<TimeEntry>();
}
EntityRepo<Invoice>& invoicesRepoProvider() {
    return holder<Invoice>();
}
EntityRepo<PaymentRecord>& paymentRecordsRepoProvider() {
    return holder<PaymentRecord>();
}
EntityRepo<NoteItem>& notesRepoProvider() {
    return holder<NoteItem>();
}
EntityRepo<ScopeChange>& scopeChangesRepoProvider() {
    return holder<ScopeChange>();
}
EntityRepo<Expense>& expensesRepoProvider() {
    return holder<Expense>();
}
EntityRepo<LedgerEntry>& ledgerEntriesRepoProvider() {
    return holder<LedgerEntry>();
}
EntityRepo<LedgerRule>& ledgerRulesRepoProvider() {
    return holder<LedgerRule>();
}
EntityRepo<ProjectTemplate>& projectTemplatesRepoProvider() {
    return holder<ProjectTemplate>();
}

// There is no default branch, so a compiler can warn about an enumerator left out. A value outside
// the enum is undefined behaviour.
RepoBase& repoFor(Collection c) {
    switch (c) {
        case Collection::Clients:
            return clientsRepoProvider();
        case Collection::Projects:
            return projectsRepoProvider();
        case Collection::Milestones:
            return milestonesRepoProvider();
        case Collection::Tasks:
            return tasksRepoProvider();
        case Collection::TimeEntries:
            return timeEntriesRepoProvider();
        case Collection::Invoices:
            return invoicesRepoProvider();
        case Collection::PaymentRecords:
            return paymentRecordsRepoProvider();
        case Collection::Notes:
            return notesRepoProvider();
        case Collection::ScopeChanges:
            return scopeChangesRepoProvider();
        case Collection::Expenses:
            return expensesRepoProvider();
        case Collection::LedgerEntries:
            return ledgerEntriesRepoProvider();
        case Collection::LedgerRules:
            return ledgerRulesRepoProvider();
        case Collection::ProjectTemplates:
            return projectTemplatesRepoProvider();
    }
    Q_UNREACHABLE();
}

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The closures capture the collection, not the repository, so the table stays valid after
// resetAll().
const std::vector<std::pair<QString, std::function<void()>>>& repoReloaders() {
    static const auto table = [] {
        std::vector<std::pair<QString, std::function<void()>>> t;
        for (Collection c : kAllCollections)
            t.emplace_back(collectionName(c), [c] { reloadIfCreated(c); });
        return t;
    }();
    return table;
}

// Reloads in the order of the given names; a name given twice reloads twice.
void reloadRepos(const QStringList& collections) {
    const auto& table = repoReloaders();
    for (const QString& name : collections)
        for (const auto& [key, reload] : table)
            if (key == name) reload();
}

void refreshRepo(Collection c, const QStringList& uuids) {
    if (auto& slot = state().repos[std::size_t(c)]) slot->refresh(uuids);
}

void reloadAllRepos() {
    for (const auto& [key, reload] : repoReloaders()) reload();
}

namespace Repos {

// Kept apart from the state, so listeners stay connected through resetAll().
RepoEvents& events() {
    static RepoEvents e;
    return e;
}

std::vector<UnreadableRecord> unreadableRecords() {
    std::vector<UnreadableRecord> out;
    for (const auto& [c, list] : state().unreadable)
        out.insert(out.end(), list.begin(), list.end());
    return out;
}

int unreadableCount(Collection c) {
    auto it = state().unreadable.find(c);
    return it == state().unreadable.end() ? 0 : int(it->second.size());
}

// Stored as given; runChunked() raises anything below 1 to 1.
void setMaxDecodeThreads(int n) {
    state().maxDecodeThreads = n;
}

// References handed out earlier dangle after this. The thread limit and the set of logged problems
// are kept, so a known problem is not logged again.
void resetAll() {
    for (auto& slot : state().repos) slot.reset();
    state().unreadable.clear();
}

}  // namespace Repos
