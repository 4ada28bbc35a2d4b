/*
 * Generates random but seeded records of thirteen types and writes them to the local store in
 * batches. fillHeavyStore scales a fixed mix to the requested total and calls fill once per type;
 * fill builds each record with that type's make and encodes it as a stored envelope. All random
 * values come from one shared generator, so the order of the calls decides the data: an added or
 * moved pick changes every value drawn after it. The store must be configured and open before
 * filling starts.
 */
#pragma once

// A heavy user's store of 100,000 records, seeded so that every run writes the same ones: shared
// by the repositories' benchmark and the store seeder of the cold-start measurement.

#include "db/local_store.h"
#include "db/stored_record.h"
#include "models/records.h"
#include "repos/repos.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <random>
#include <type_traits>

namespace bench {

// One generator for the whole program, since an inline variable is shared by all files that
// include the header. Callers that use pick after filling continue the same sequence.
inline std::mt19937_64 rng(42);
// Both ends are included, and lo must not exceed hi.
inline qint64 pick(qint64 lo, qint64 hi) {
    return std::uniform_int_distribution<qint64>(lo, hi)(rng);
}
// Joins words drawn with repetition from a mixed Persian and English pool, so texts contain both
// scripts.
inline QString text(int words) {
    static const QStringList pool = {"طراحی", "لوگو", "برای",  "شرکت",    "Website", "redesign",
                                     "جلسه",  "با",   "مشتری", "invoice", "پرداخت",  "ماهانه"};
    QStringList out;
    for (int i = 0; i < words; ++i) out << pool[pick(0, pool.size() - 1)];
    return out.join(' ');
}
// The bounds are fixed moments, from the start of 2023 to January 2027, and not relative to now,
// so the dates don't drift with the day of the run.
inline QDateTime when() {
    return QDateTime::fromMSecsSinceEpoch(pick(1'672'531'200'000, 1'800'000'000'000));
}

// Declared without a body: a type that has no specialization below fails to build instead of being
// filled with blank records. The specializations are marked inline because full ones are ordinary
// functions, which a header may not define twice.
template <typename T>
T make(const QString& uuid);

template <>
inline Client make(const QString& u) {
    Client r(u);
    r.name = text(2), r.company = text(2), r.phone = "09121234567", r.email = "a@b.ir";
    r.notes = text(8);
    return r;
}
template <>
inline Project make(const QString& u) {
    Project r(u);
    // Links get fresh ids and not those of stored records, so following one finds nothing. The
    // comma operator runs the assignments from left to right, which keeps the order of the random
    // draws fixed.
    r.title = text(3), r.clientUuid = newUuid(), r.description = text(15);
    r.budgetAmount = pick(0, 900'000'000), r.startDate = when(), r.dueDate = when(),
    r.scope = text(10);
    return r;
}
template <>
inline Milestone make(const QString& u) {
    Milestone r(u);
    r.projectUuid = newUuid(), r.title = text(3), r.amount = pick(0, 90'000'000),
    r.dueDate = when();
    return r;
}
template <>
inline TaskItem make(const QString& u) {
    TaskItem r(u);
    r.title = text(4), r.note = text(12), r.projectUuid = newUuid(), r.dueAt = when();
    r.estimateMinutes = pick(0, 600), r.createdAt = when();
    // The count is drawn once, before the loop: zero to four checklist items.
    for (qint64 i = pick(0, 4); i > 0; --i) r.checklist.append({text(3), pick(0, 1) == 1});
    // One task in five gets an attachment entry, with a stated size of up to 4 MiB; no file is
    // created.
    if (pick(0, 4) == 0)
        r.attachments.append({newUuid(), "shot.png", "image/png", pick(0, 1 << 22)});
    return r;
}
template <>
inline TimeEntry make(const QString& u) {
    TimeEntry r(u);
    r.projectUuid = newUuid(), r.taskUuid = newUuid(), r.startedAt = when();
    r.durationSeconds = pick(60, 20'000), r.note = text(4);
    return r;
}
template <>
inline Invoice make(const QString& u) {
    Invoice r(u);
    // Only 9,000 numbers are possible, so invoices can share one.
    r.number = QString::number(pick(1000, 9999)), r.clientUuid = newUuid(), r.clientName = text(2);
    r.issueDate = when(), r.dueDate = when(), r.taxPercent = 9, r.notes = text(6);
    // At least one item, so no invoice is empty.
    for (qint64 i = pick(1, 5); i > 0; --i)
        r.items.append({text(3), pick(1, 5), pick(1, 9'000'000)});
    return r;
}
template <>
inline PaymentRecord make(const QString& u) {
    PaymentRecord r(u);
    r.amount = pick(1, 90'000'000), r.date = when(), r.invoiceUuid = newUuid(), r.note = text(3);
    return r;
}
template <>
inline NoteItem make(const QString& u) {
    NoteItem r(u);
    // The 60-word body makes notes the longest texts in the store.
    r.title = text(3), r.body = text(60), r.updatedAt = when();
    return r;
}
template <>
inline ScopeChange make(const QString& u) {
    ScopeChange r(u);
    r.projectUuid = newUuid(), r.title = text(3), r.description = text(12), r.createdAt = when();
    return r;
}
template <>
inline Expense make(const QString& u) {
    Expense r(u);
    r.amount = pick(1, 9'000'000), r.date = when(), r.note = text(4);
    return r;
}
template <>
inline LedgerEntry make(const QString& u) {
    LedgerEntry r(u);
    r.title = text(2), r.amount = pick(1, 9'000'000), r.date = when(), r.ruleUuid = newUuid();
    return r;
}
template <>
inline LedgerRule make(const QString& u) {
    LedgerRule r(u);
    r.title = text(2), r.amount = pick(1, 9'000'000), r.startDate = when();
    return r;
}
template <>
inline ProjectTemplate make(const QString& u) {
    ProjectTemplate r(u);
    r.name = text(2), r.description = text(12), r.scope = text(8), r.createdAt = when();
    return r;
}

// Writes n records in one batch, as a migration would.
template <typename T>
void fill(int n) {
    Box::Entries entries;
    entries.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const T r = make<T>(newUuid());
        // Update times rise by one millisecond per record, so they are distinct within a
        // collection.
        entries.emplace_back(
            r.uuid, StoredRecord{r.uuid, r.toMap(), 1'700'000'000'000 + i, false, false}.encode());
    }
    LocalStore::box(T::kCollection).putAll(entries);
}


// Tasks and time the largest share; `total` scales every collection alike (100,000 by default).
inline int fillHeavyStore(int total = 100'000) {
    // Multiplied in 64 bits because 30,000 * 100,000 is 3,000,000,000, beyond a 32-bit int. Every
    // type gets at least one record, so a tiny total is exceeded: 10 gives 2 tasks, 3 time entries
    // and 1 of each other type, 16 in all.
    const auto share = [total](int at100k) {
        return int(std::max<qint64>(1, qint64(at100k) * total / 100'000));
    };
    int written = 0;
    // The tag carries only the type, so no record has to be constructed to choose it.
    const auto put = [&](auto tag, int at100k) {
        const int n = share(at100k);
        fill<typename decltype(tag)::type>(n);
        written += n;
    };
    // The shares add up to 100,000; a new type must take its share from another to keep that sum.
    put(std::type_identity<TaskItem>{}, 20'000);
    put(std::type_identity<TimeEntry>{}, 30'000);
    put(std::type_identity<LedgerEntry>{}, 12'000);
    put(std::type_identity<PaymentRecord>{}, 8'000);
    put(std::type_identity<Invoice>{}, 6'000);
    put(std::type_identity<NoteItem>{}, 5'000);
    put(std::type_identity<Expense>{}, 6'000);
    put(std::type_identity<Milestone>{}, 4'000);
    put(std::type_identity<Project>{}, 2'500);
    put(std::type_identity<Client>{}, 2'000);
    put(std::type_identity<ScopeChange>{}, 2'000);
    put(std::type_identity<LedgerRule>{}, 1'000);
    put(std::type_identity<ProjectTemplate>{}, 1'500);
    return written;
}

}  // namespace bench
