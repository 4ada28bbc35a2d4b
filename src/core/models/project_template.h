/*
 * Declares a named set of project terms as a record of its own. It shares BudgetType with Project
 * but holds plain copies of the values, so later edits to the project do not reach the template.
 * It is read, written and edited like the other records, through the map factories, toMap and
 * copyWith.
 */
#pragma once

#include "db/collection.h"
#include "models/project.h"
#include "models/record_io.h"

// The commercial terms of a project kept under a name, to start new projects from.
class ProjectTemplate : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::ProjectTemplates;

    QString name;
    QString description;
    BudgetType budgetType = BudgetType::fixed;
    qint64 budgetAmount = 0;
    qint64 hourlyRate = 0;
    qint64 monthlyFee = 0;
    QString scope;
    // A new template starts with 2 revisions and 30 percent prepayment, whereas a new Project
    // starts both at 0.
    qint64 revisionsIncluded = 2;
    qint64 extraRevisionFee = 0;
    qint64 prepaymentPercent = 30;
    QDateTime createdAt;

    // Includes createdAt, which copyWith otherwise carries over, so an edited template keeps its
    // original creation time.
    struct Changes {
        std::optional<QString> name{};
        std::optional<QString> description{};
        std::optional<BudgetType> budgetType{};
        std::optional<qint64> budgetAmount{};
        std::optional<qint64> hourlyRate{};
        std::optional<qint64> monthlyFee{};
        std::optional<QString> scope{};
        std::optional<qint64> revisionsIncluded{};
        std::optional<qint64> extraRevisionFee{};
        std::optional<qint64> prepaymentPercent{};
        std::optional<QDateTime> createdAt{};
    };

    ProjectTemplate() = default;
    explicit ProjectTemplate(QString id) : SyncEntity(std::move(id)) {}

    // The project's terms (not its title, client, status or dates), created now.
    static ProjectTemplate fromProject(const Project& project, const QString& name,
                                       const QString& uuid);
    static ProjectTemplate fromMap(const Json& m);
    static ProjectTemplate fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    ProjectTemplate copyWith(const Changes& c) const;

    bool operator==(const ProjectTemplate&) const = default;
};
