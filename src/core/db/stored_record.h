#pragma once

#include <QString>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// The store's envelope of one record: the payload plus its sync stamp and flags.
struct StoredRecord {
    // Deeper text is refused (a guard for recursive readers); records nest four levels.
    static constexpr int kMaxNesting = 256;

    QString uuid;
    Json payload = Json::object();
    qint64 updatedMs = 0;
    bool deleted = false;
    bool dirty = false;

    QByteArray encode() const;
    static StoredRecord decode(const QByteArray& text);  // throws StoreError(Decode)
    // Whether arrays and objects in the text nest deeper than kMaxNesting.
    static bool nestsTooDeep(const QByteArray& text);

    bool operator==(const StoredRecord&) const = default;
};
