#pragma once

#include "models/records.h"

#include <QByteArray>

#include <optional>

// Reads one stored envelope into its record: none for a tombstone. Throws what the ordinary
// reading (StoredRecord::decode, then T::fromMap) throws, and gives the same record: the fast
// reader is tried first and anything it refuses goes the ordinary way.
namespace StoredReader {

template <StoredEntity T>
std::optional<T> read(const QByteArray& text);

// The fast reader alone: false when it refused the text. For tests and benchmarks.
template <StoredEntity T>
bool readFast(const QByteArray& text, std::optional<T>& out);

// Frees the calling thread's parser; a decode thread calls it before it ends.
void releaseThreadReader();

// The ordinary reader alone.
template <StoredEntity T>
std::optional<T> readOrdinary(const QByteArray& text) {
    StoredRecord env = StoredRecord::decode(text);
    if (env.deleted) return std::nullopt;
    return T::fromMap(env.payload);
}

template <StoredEntity T>
std::optional<T> read(const QByteArray& text) {
    std::optional<T> out;
    if (readFast(text, out)) return out;
    return readOrdinary<T>(text);
}

}  // namespace StoredReader
