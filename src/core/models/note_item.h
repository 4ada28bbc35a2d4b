/*
 * Declares the note record, a value type with an optional link to a project, and the changes
 * copyWith accepts.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

class NoteItem : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::Notes;

    QString title;
    QString body;
    std::optional<QString> projectUuid;
    bool pinned = false;
    QDateTime updatedAt;

    struct Changes {
        std::optional<QString> title{};
        std::optional<QString> body{};
        std::optional<QString> projectUuid{};
        /* Detaches the note from its project; an empty projectUuid above only means that the link
           stays as it is. */
        bool clearProjectUuid = false;
        std::optional<bool> pinned{};
        std::optional<QDateTime> updatedAt{};
    };

    NoteItem() = default;
    explicit NoteItem(QString id) : SyncEntity(std::move(id)) {}

    static NoteItem fromMap(const Json& m);

    static NoteItem fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    NoteItem copyWith(const Changes& c) const;

    bool operator==(const NoteItem&) const = default;
};
