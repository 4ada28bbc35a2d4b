/*
 * Turns a record into its stored JSON text and back, and compares JSON values by content. Encoding
 * writes the members in a fixed order. Decoding first bounds the nesting with a plain scan, then
 * parses, then insists on a uuid and an object payload and lets the other members fall back to
 * their defaults. So a text without sync data still reads, while one that is no envelope throws.
 */
#include "db/stored_record.h"

#include "db/store_error.h"

bool sameJsonContent(const Json& a, const Json& b) {
    if (a.type() != b.type()) {
        // 3 and 3u are the same number; a float never equals an integer here.
        return a.is_number_integer() && b.is_number_integer() && a == b;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            // Looked up by key because ordered_json compares objects in insertion order. Equal
            // sizes and unique keys make the one-way check enough: no member of b can be left
            // over.
            auto other = b.find(it.key());
            if (other == b.end() || !sameJsonContent(*it, *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameJsonContent(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

QByteArray StoredRecord::encode() const {
    Json out = Json::object();
    out["uuid"] = uuid.toStdString();
    out["payload"] = payload;
    out["updated_ms"] = updatedMs;
    out["deleted"] = deleted;
    // Before "dirty": the store tells dirty envelopes from their last member without decoding.
    if (base)
        out["base"] = Json{{"payload", base->payload},
                           {"updated_ms", base->updatedMs},
                           {"deleted", base->deleted}};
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
            // brackets inside strings are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth 256 passes; the 257th open bracket does not.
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
    // With exceptions off, malformed text gives a discarded value, which fails the is_object()
    // test below and ends as StoreError(Decode).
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
    if (auto it = in.find("base"); it != in.end() && it->is_object()) {
        auto p = it->find("payload");
        // A base without an object payload is dropped, and the record then reads as one the server
        // never held.
        if (p != it->end() && p->is_object()) {
            RecordBase b;
            b.payload = std::move(*p);
            if (auto s = it->find("updated_ms"); s != it->end() && s->is_number_integer())
                b.updatedMs = s->get<qint64>();
            if (auto d = it->find("deleted"); d != it->end() && d->is_boolean())
                b.deleted = d->get<bool>();
            r.base = std::move(b);
        }
    }
    return r;
}
