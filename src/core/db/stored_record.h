#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// The copy of a record last received from or sent to the server, kept beside a dirty record so
// that a newer server copy can be merged field by field instead of one side replacing the other.
struct RecordBase {
    Json payload = Json::object();
    qint64 updatedMs = 0;
    bool deleted = false;

    bool operator==(const RecordBase&) const = default;
};

// Equal JSON by content: object members in any order.
bool sameJsonContent(const Json& a, const Json& b);

// The store's envelope of one record: the payload plus its sync stamp and flags.
struct StoredRecord {
    // Deeper text is refused (a guard for recursive readers); records nest four levels.
    static constexpr int kMaxNesting = 256;

    StoredRecord() = default;
    StoredRecord(QString uuid, Json payload = Json::object(), qint64 updatedMs = 0,
                 bool deleted = false, bool dirty = false,
                 std::optional<RecordBase> base = std::nullopt)
        : uuid(std::move(uuid)),
          payload(std::move(payload)),
          updatedMs(updatedMs),
          deleted(deleted),
          dirty(dirty),
          base(std::move(base)) {}

    QString uuid;
    Json payload = Json::object();
    qint64 updatedMs = 0;
    bool deleted = false;
    bool dirty = false;
    // Only while dirty; none for a record the server has never held as far as this store knows.
    std::optional<RecordBase> base;

    QByteArray encode() const;
    static StoredRecord decode(const QByteArray& text);  // throws StoreError(Decode)
    // Whether arrays and objects in the text nest deeper than kMaxNesting.
    static bool nestsTooDeep(const QByteArray& text);

    bool operator==(const StoredRecord&) const = default;
};
