/*
 * Holds the data of one time entry as a synced record, with conversion from and to the stored map
 * forms. Edits are described by a Changes value and go through copyWith(), which is const and
 * hands back a new entry.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

// Time spent on a project, measured by the timer or entered by hand.
class TimeEntry : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::TimeEntries;

    QString projectUuid;
    std::optional<QString> taskUuid;
    QDateTime startedAt;
    qint64 durationSeconds = 0;
    QString note;
    bool billable = true;

    struct Changes {
        std::optional<QString> projectUuid{};
        std::optional<QString> taskUuid{};
        // Needed beside taskUuid because there an empty optional is what a caller who sets nothing
        // gets, so it cannot also ask for the task to be removed.
        bool clearTaskUuid = false;
        std::optional<QDateTime> startedAt{};
        std::optional<qint64> durationSeconds{};
        std::optional<QString> note{};
        std::optional<bool> billable{};
    };

    TimeEntry() = default;
    explicit TimeEntry(QString id) : SyncEntity(std::move(id)) {}

    static TimeEntry fromMap(const Json& m);

    static TimeEntry fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    TimeEntry copyWith(const Changes& c) const;

    bool operator==(const TimeEntry&) const = default;
};
