#pragma once

// Every record type, for code that works across collections.
#include "models/client.h"
#include "models/expense.h"
#include "models/invoice.h"
#include "models/ledger.h"
#include "models/milestone.h"
#include "models/note_item.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "models/project_template.h"
#include "models/scope_change.h"
#include "models/task_item.h"
#include "models/time_entry.h"

#include <concepts>

// A record type a repository can hold: identity, stored map and its collection.
template <typename T>
concept StoredEntity = std::derived_from<T, SyncEntity> && requires(const Json& m, const T& r) {
    { T::fromMap(m) } -> std::same_as<T>;
    { r.toMap() } -> std::same_as<Json>;
    { T::kCollection } -> std::convertible_to<Collection>;
};

// Why a stored payload of the collection cannot be read, or none when it reads.
std::optional<QString> payloadProblem(Collection c, const Json& payload);
