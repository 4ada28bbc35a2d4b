/*
 * Holds one scope change and its conversions to and from the stored map. Edits go through
 * copyWith, which applies a Changes to a copy and leaves the original as it was.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

// The order must match kScopeStatusNames, because names are turned into values by their index:
// "approved" is found at 1 and cast to approved.
enum class ScopeStatus { proposed, approved, rejected };
inline constexpr std::array<const char*, 3> kScopeStatusNames = {"proposed", "approved",
                                                                 "rejected"};

// A change of a project's scope, agreed or not with the client.
class ScopeChange : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::ScopeChanges;

    QString projectUuid;
    QString title;
    QString description;
    qint64 extraCost = 0;
    qint64 extraDays = 0;
    ScopeStatus status = ScopeStatus::proposed;
    // Invalid in a default-constructed object; the readers fill in the current time when none is
    // stored.
    QDateTime createdAt;

    // Project and creation time never change.
    struct Changes {
        std::optional<QString> title{};
        std::optional<QString> description{};
        std::optional<qint64> extraCost{};
        std::optional<qint64> extraDays{};
        std::optional<ScopeStatus> status{};
    };

    ScopeChange() = default;
    explicit ScopeChange(QString id) : SyncEntity(std::move(id)) {}

    static ScopeChange fromMap(const Json& m);

    static ScopeChange fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    ScopeChange copyWith(const Changes& c) const;

    // Compares the uuid of the base as well as the fields here.
    bool operator==(const ScopeChange&) const = default;
};
