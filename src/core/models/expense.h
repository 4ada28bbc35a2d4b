/*
 * Declares the expense record with its categories and the names these are stored under; the
 * project link is optional.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

enum class ExpenseCategory { software, hardware, transport, office, outsourcing, tax, other };
/* Names pair with the enumerators by position, so both lists must be extended together and in the
   same order. Records are read back by these names, so a renamed one no longer matches what was
   stored before. */
inline constexpr std::array<const char*, 7> kExpenseCategoryNames = {
    "software", "hardware", "transport", "office", "outsourcing", "tax", "other"};

class Expense : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::Expenses;

    qint64 amount = 0;
    QDateTime date;
    ExpenseCategory category = ExpenseCategory::other;
    std::optional<QString> projectUuid;
    QString note;

    struct Changes {
        std::optional<qint64> amount{};
        std::optional<QDateTime> date{};
        std::optional<ExpenseCategory> category{};
        std::optional<QString> projectUuid{};
        /* Needed because an unset projectUuid already means "leave it as it is". */
        bool clearProjectUuid = false;
        std::optional<QString> note{};
    };

    Expense() = default;
    explicit Expense(QString id) : SyncEntity(std::move(id)) {}

    static Expense fromMap(const Json& m);

    static Expense fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    Expense copyWith(const Changes& c) const;

    bool operator==(const Expense&) const = default;
};
