#pragma once

// What the benchmark programs share: an empty store to fill, seeded records, and the figures.

#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "db/stored_record.h"
#include "utils/clock.h"
#include "utils/localization.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace bench {

// An empty encrypted store in a folder of its own, in Persian, the program's first language.
class Store {
public:
    Store() {
        Clock::pinSystemZone();  // as the program does at start
        LocalStore::configure({dir_.path(), std::make_shared<MemorySecureStorage>()});
        LocalStore::init();
        Localization::instance().setLanguage(QStringLiteral("fa"));
    }
    // Closed before its folder goes: a box left open to static destruction would log (its lock
    // file is gone) after Qt's own statics, and corrupt the heap at exit.
    ~Store() { LocalStore::shutdown(); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

private:
    QTemporaryDir dir_;
};

// Seeded, so that every run builds the same records and figures compare from run to run.
class Random {
public:
    explicit Random(std::uint64_t seed) : rng_(seed) {}

    qint64 pick(qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng_); }
    // `count` words of `pool`, joined by spaces.
    QString words(const QStringList& pool, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i) out << pool[pick(0, pool.size() - 1)];
        return out.join(QLatin1Char(' '));
    }
    QDateTime between(qint64 fromMs, qint64 toMs) {
        return QDateTime::fromMSecsSinceEpoch(pick(fromMs, toMs));
    }
    // From `pastDays` ago to `aheadDays` ahead of now.
    QDateTime aroundNow(int pastDays, int aheadDays) {
        return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() -
                                              pick(-aheadDays, pastDays) * 24LL * 3600 * 1000);
    }

private:
    std::mt19937_64 rng_;
};

// Writes the records straight into their collection, as a sync would have left them.
template <typename T>
void storeAll(const std::vector<T>& records) {
    Box::Entries entries;
    entries.reserve(records.size());
    qint64 stamp = 1'700'000'000'000;
    for (const T& r : records)
        entries.emplace_back(r.uuid, StoredRecord{r.uuid, r.toMap(), ++stamp, false, false}.encode());
    LocalStore::box(T::kCollection).putAll(entries);
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The median time of `runs` runs of `work`, in milliseconds.
template <typename F>
double medianMs(int runs, F&& work) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        v.push_back(ms(t));
    }
    return median(std::move(v));
}

}  // namespace bench
