/*
 * Declares the milestone record, a value type that belongs to a project through projectUuid,
 * together with its status names and the set of fields an edit may touch.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

enum class MilestoneStatus { pending, inProgress, delivered, approved, paid };
// Same order as MilestoneStatus. These strings are the stored spelling, so changing one affects
// milestones already saved.
inline constexpr std::array<const char*, 5> kMilestoneStatusNames = {
    "pending", "inProgress", "delivered", "approved", "paid"};

class Milestone : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::Milestones;

    QString projectUuid;  // required reference; "" when the stored map had none
    QString title;
    qint64 amount = 0;
    std::optional<QDateTime> dueDate;
    MilestoneStatus status = MilestoneStatus::pending;
    qint64 sort = 0;

    // The project never changes.
    struct Changes {
        std::optional<QString> title{};
        std::optional<qint64> amount{};
        std::optional<QDateTime> dueDate{};
        // An empty dueDate means "keep the old one", so this flag is the way to get a milestone
        // without a due date.
        bool clearDueDate = false;
        std::optional<MilestoneStatus> status{};
        std::optional<qint64> sort{};
    };

    Milestone() = default;
    explicit Milestone(QString id) : SyncEntity(std::move(id)) {}

    static Milestone fromMap(const Json& m);

    static Milestone fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    Milestone copyWith(const Changes& c) const;

    bool operator==(const Milestone&) const = default;
};
