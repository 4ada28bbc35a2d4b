#pragma once

#include "db/stored_record.h"

#include <optional>

// Three-way merge of a record changed here (ours) and on the server (theirs) against the copy
// both started from (base):
// - a field changed on one side only takes that side's value;
// - a field changed on both takes the value of the side with the greater stamp (the server's
//   on equal stamps, as everywhere else in sync);
// - lists whose items all carry a distinct "uuid" (checklists, invoice lines) are merged item by
//   item the same way; an item removed on one side and edited on the other stays;
// - a deletion against an edit: the edit wins and the record stays or comes back.
// Without a base (a record this store never received) every differing field counts as changed
// on both sides.
namespace FieldMerge {

struct Side {
    Json payload = Json::object();
    qint64 updatedMs = 0;
    bool deleted = false;
};

struct Outcome {
    Json payload = Json::object();
    bool deleted = false;
};

Outcome merge(const std::optional<Side>& base, const Side& ours, const Side& theirs);

// The map merge alone; `oursWins` settles fields changed on both sides.
Json mergeMaps(const Json* base, const Json& ours, const Json& theirs, bool oursWins);

}  // namespace FieldMerge
