/*
 * Declares the client record, a set of plain texts on top of a synced entity, with its map
 * conversions and copying.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

// A person or company the user works for.
class Client : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::Clients;

    QString name;
    QString company;
    QString phone;
    QString email;
    QString notes;

    // An unset member means "keep the current value", which is distinct from a set but empty text.
    struct Changes {
        std::optional<QString> name{};
        std::optional<QString> company{};
        std::optional<QString> phone{};
        std::optional<QString> email{};
        std::optional<QString> notes{};
    };

    Client() = default;
    explicit Client(QString id) : SyncEntity(std::move(id)) {}

    static Client fromMap(const Json& m);

    static Client fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    Client copyWith(const Changes& c) const;

    // The SyncEntity base takes part in the comparison too.
    bool operator==(const Client&) const = default;
};
