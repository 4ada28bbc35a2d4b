/*
 * Converts a record envelope to JSON text and back. Decoding scans the raw text for nesting depth
 * before parsing, then requires a string uuid and an object payload, and refuses anything else
 * with a Decode error. The stamp and the flags are lenient: when absent or of another type they
 * keep the struct's defaults.
 */
#include "db/stored_record.h"

#include "db/store_error.h"

QByteArray StoredRecord::encode() const {
    Json out = Json::object();
    out["uuid"] = uuid.toStdString();
    out["payload"] = payload;
    out["updated_ms"] = updatedMs;
    out["deleted"] = deleted;
    out["dirty"] = dirty;
    return QByteArray::fromStdString(out.dump());
}

bool StoredRecord::nestsTooDeep(const QByteArray& text) {
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets in the rest of it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With the limit at 256, the 257th bracket open at once ends the scan.
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

StoredRecord StoredRecord::decode(const QByteArray& text) {
    if (nestsTooDeep(text))
        throw StoreError(StoreError::Kind::Decode, QStringLiteral("Stored text nests too deeply."));
    // The last argument turns parse exceptions off: malformed text yields a discarded value, which
    // is not an object and so fails the next check.
    Json in = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!in.is_object() || !in.contains("uuid") || !in["uuid"].is_string() || !in.contains("payload") ||
        !in["payload"].is_object())
        throw StoreError(StoreError::Kind::Decode, QStringLiteral("Stored text is not a valid record envelope."));
    StoredRecord r;
    r.uuid = QString::fromStdString(in["uuid"].get<std::string>());
    r.payload = std::move(in["payload"]);
    if (auto it = in.find("updated_ms"); it != in.end()) {
        if (it->is_number_integer()) r.updatedMs = it->get<qint64>();
        else if (it->is_number_float()) r.updatedMs = qint64(it->get<double>());
    }
    if (auto it = in.find("deleted"); it != in.end() && it->is_boolean()) r.deleted = it->get<bool>();
    if (auto it = in.find("dirty"); it != in.end() && it->is_boolean()) r.dirty = it->get<bool>();
    return r;
}
