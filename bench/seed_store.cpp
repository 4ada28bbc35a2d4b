// seed_store <documents folder> [records]: writes the benchmarks' heavy store (100,000 records
// unless told, every collection scaled alike) into
// <folder>/zelvant, under the key the operating system's credential service holds for the
// program (created there when missing), with a signed-in session, so that the real program
// started on that folder opens it signed in. Used by scripts/cold-start.sh.
#include "finance/ledger.h"
#include "heavy_store.h"
#include "keychain_storage.h"
#include "session/user_profile.h"
#include "utils/clock.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// The entries the ledger rules owe up to this month, as a user who ran the program before has
// them: without them the first start would create thousands, one save each, before it draws.
// Mirrors LedgerScheduler::materialise, written in one batch.
int writeOwedLedgerEntries() {
    const int current = LedgerMonths::indexOf(Clock::now());
    Box::Entries entries;
    qint64 stamp = 1'700'000'000'000;
    for (const StoredRecord& stored : LocalStore::records(Collection::LedgerRules)) {
        const LedgerRule rule = LedgerRule::fromMap(stored.payload);
        if (!rule.active || rule.amount < 1) continue;
        int last = current;
        if (rule.endDate) last = std::min(LedgerMonths::indexOf(*rule.endDate), current);
        for (int i = std::max(LedgerMonths::indexOf(rule.startDate), current - 12); i <= last; ++i) {
            const auto [year, month] = LedgerMonths::fromIndex(i);
            const auto id = LedgerScheduler::entryUuid(rule.uuid, year, month);
            if (!id) break;
            const LedgerEntry e = LedgerScheduler::entryFor(rule, year, month, *id);
            entries.emplace_back(e.uuid, StoredRecord{e.uuid, e.toMap(), ++stamp, false, false}.encode());
        }
    }
    LocalStore::box(Collection::LedgerEntries).putAll(entries);
    return int(entries.size());
}

}  // namespace

int main(int argc, char** argv) {
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    const int total = argc == 3 ? std::atoi(argv[2]) : 100'000;
    if ((argc != 2 && argc != 3) || total < 1) {
        std::fprintf(stderr, "usage: seed_store <documents folder> [records]\n");
        return 2;
    }
    LocalStore::configure({QString::fromLocal8Bit(argv[1]), std::make_shared<KeychainStorage>()});
    LocalStore::init();
    const int records = bench::fillHeavyStore(total) + writeOwedLedgerEntries();
    UserProfile user;
    user.firstName = QStringLiteral("سارا");
    user.lastName = QStringLiteral("محمدی");
    user.email = QStringLiteral("sara@example.com");
    user.mobile = QStringLiteral("09121234567");
    // Any token will do: the program does not ask the server before its first frame.
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("cold-start-token"));
    LocalStore::setSetting(QStringLiteral("user"), QString::fromStdString(user.toMap().dump()));
    LocalStore::shutdown();
    std::printf("seeded %d records into %s\n", records, argv[1]);
    return 0;
}
