/*
 * Declares the project record with its status and budget type. Projects are values: an edit goes
 * through Changes and copyWith and yields a new object, while the factories and toMap connect it
 * to the stored map. The client is referred to by uuid only, and may be absent.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

enum class ProjectStatus { lead, active, paused, review, done, canceled };
/* Parallel to ProjectStatus; the strings are what a stored project holds, so they outlive a
   renamed enumerator. */
inline constexpr std::array<const char*, 6> kProjectStatusNames = {"lead",   "active", "paused",
                                                                   "review", "done",   "canceled"};

enum class BudgetType { fixed, hourly, retainer };
/* Also used by ProjectTemplate, so a change here affects the stored form of both records. */
inline constexpr std::array<const char*, 3> kBudgetTypeNames = {"fixed", "hourly", "retainer"};

class Project : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::Projects;

    QString title;
    std::optional<QString> clientUuid;
    QString description;
    ProjectStatus status = ProjectStatus::active;
    BudgetType budgetType = BudgetType::fixed;
    qint64 budgetAmount = 0;
    qint64 hourlyRate = 0;
    qint64 monthlyFee = 0;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> dueDate;
    QString scope;
    qint64 revisionsIncluded = 0;
    qint64 extraRevisionFee = 0;
    qint64 prepaymentPercent = 0;

    /* An empty optional keeps the current value. The client and the dates may themselves be empty
       in a project, so each has a clear flag to tell "remove" from "keep". */
    struct Changes {
        std::optional<QString> title{};
        std::optional<QString> clientUuid{};
        bool clearClientUuid = false;
        std::optional<QString> description{};
        std::optional<ProjectStatus> status{};
        std::optional<BudgetType> budgetType{};
        std::optional<qint64> budgetAmount{};
        std::optional<qint64> hourlyRate{};
        std::optional<qint64> monthlyFee{};
        std::optional<QDateTime> startDate{};
        bool clearStartDate = false;
        std::optional<QDateTime> dueDate{};
        bool clearDueDate = false;
        std::optional<QString> scope{};
        std::optional<qint64> revisionsIncluded{};
        std::optional<qint64> extraRevisionFee{};
        std::optional<qint64> prepaymentPercent{};
    };

    Project() = default;
    explicit Project(QString id) : SyncEntity(std::move(id)) {}

    static Project fromMap(const Json& m);

    static Project fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    Project copyWith(const Changes& c) const;

    bool operator==(const Project&) const = default;
};
