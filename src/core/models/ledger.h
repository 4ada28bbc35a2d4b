/*
 * Declares the two ledger records: a single entry and the monthly rule that an entry can refer to
 * through its ruleUuid. Both are value types on top of SyncEntity, built from a map by a static
 * factory, written by toMap and altered by copyWith, which hands back a new object. The member
 * initializers are what a freshly constructed record holds before any map is read.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

enum class LedgerKind { income, expense };
// Must keep the order of LedgerKind. The readers and toMap pass this table to the enum converters,
// so the strings belong to the stored form.
inline constexpr std::array<const char*, 2> kLedgerKindNames = {"income", "expense"};

enum class LedgerCategory {
    rent,
    bills,
    loan,
    food,
    transport,
    health,
    education,
    family,
    subscription,
    shopping,
    salary,
    other
};
// Runs parallel to LedgerCategory: a category added to the enum needs its name at the same
// position here, and the array size raised.
inline constexpr std::array<const char*, 12> kLedgerCategoryNames = {
    "rent",      "bills",  "loan",         "food",     "transport", "health",
    "education", "family", "subscription", "shopping", "salary",    "other"};

// One item of the personal monthly ledger, entered by hand or generated from a rule.
class LedgerEntry : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::LedgerEntries;

    LedgerKind kind = LedgerKind::expense;
    QString title;
    qint64 amount = 0;
    QDateTime date;
    LedgerCategory category = LedgerCategory::other;
    bool paid = true;
    std::optional<QString> ruleUuid;
    qint64 remindDaysBefore = 0;
    QString note;

    // Only the paid flag changes in place.
    struct Changes {
        std::optional<bool> paid{};
    };

    LedgerEntry() = default;
    explicit LedgerEntry(QString id) : SyncEntity(std::move(id)) {}

    static LedgerEntry fromMap(const Json& m);

    static LedgerEntry fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    LedgerEntry copyWith(const Changes& c) const;

    // Local midnight of the date moved back by the reminder days, across month ends.
    QDateTime remindOn() const;
    // Unpaid and dated before the start of the day of `now`.
    bool isOverdue(const QDateTime& now) const;

    // Compares the SyncEntity part as well as the fields, so entries with equal contents can still
    // differ.
    bool operator==(const LedgerEntry&) const = default;
};

// A recurring monthly ledger item.
class LedgerRule : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::LedgerRules;

    LedgerKind kind = LedgerKind::expense;
    QString title;
    qint64 amount = 0;
    QDateTime startDate;
    LedgerCategory category = LedgerCategory::other;
    qint64 dayOfMonth = 1;
    std::optional<QDateTime> endDate;
    bool active = true;
    qint64 remindDaysBefore = 2;
    QString note;

    // An empty optional leaves the field as it is. Since each member has an initializer, a caller
    // can name just the fields it changes.
    struct Changes {
        std::optional<LedgerKind> kind{};
        std::optional<QString> title{};
        std::optional<qint64> amount{};
        std::optional<QDateTime> startDate{};
        std::optional<LedgerCategory> category{};
        std::optional<qint64> dayOfMonth{};
        std::optional<QDateTime> endDate{};
        // Needed to remove the end date, and takes precedence over endDate when both are set.
        bool clearEndDate = false;
        std::optional<bool> active{};
        std::optional<qint64> remindDaysBefore{};
        std::optional<QString> note{};
    };

    LedgerRule() = default;
    explicit LedgerRule(QString id) : SyncEntity(std::move(id)) {}

    static LedgerRule fromMap(const Json& m);

    static LedgerRule fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    LedgerRule copyWith(const Changes& c) const;

    bool operator==(const LedgerRule&) const = default;
};
