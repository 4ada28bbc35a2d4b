/*
 * Reads one record's fields from simdjson's forward-running object, and gives up through refuse()
 * where the result might differ from the ordinary reader's. The typed readers go through
 * OnDemandMap::find, which notes the key and hands out a pointer to the map's one current value.
 * Afterwards finish walks the object again and uses the noted keys to tell fields already read
 * from those that still need checkValue. The order matters: use each value before the next find,
 * and call finish last.
 */
#include "models/record_io_ondemand.h"

#include "utils/clock.h"

#include <utility>

namespace RecordIo {

namespace od = simdjson::ondemand;

namespace {

QString qstr(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The key as written, or refusal when it holds an escape. A valid key ends at the first quote
// not preceded by a backslash, so stopping at either is enough; the reader's buffer is padded
// with quotes, so even a key cut off by the end of the text stops there.
std::string_view plainKey(od::raw_json_string key) {
    const char* start = key.raw();
    const char* end = start;
    while (*end != '"') {
        if (*end == '\\') refuse();
        ++end;
    }
    return {start, std::size_t(end - start)};
}

}  // namespace

// The result points at current_, which the next find overwrites, so two results cannot be held at
// once. The key pointer is kept for finish and must live that long, as string literals do. There
// is room for 24 keys; a 25th refuses.
od::value* OnDemandMap::find(const char* key) const {
    if (askedCount_ == asked_.size()) refuse();
    asked_[askedCount_++] = key;
    auto found = object_.find_field_unordered(key);
    if (found.error() == simdjson::NO_SUCH_FIELD) return nullptr;
    if (found.get(current_)) refuse();
    od::json_type type;
    if (current_.type().get(type)) refuse();
    if (type != od::json_type::null) return &current_;
    // type() goes by the first character alone, so a broken word such as "nul" is caught by
    // is_null, which reads it whole.
    bool isNull = false;
    if (current_.is_null().get(isNull) || !isNull) refuse();
    return nullptr;
}

void OnDemandMap::finish() const {
    // Bit i stands for asked_[i]: with uuid and title asked in that order, the first title sets
    // seen to 2 and a second one finds that bit set.
    std::uint32_t seen = 0;
    static_assert(std::tuple_size_v<decltype(asked_)> <= 32);
    bool ignored;
    // The finds leave the object somewhere in the middle; without the rewind the walk would miss
    // earlier fields.
    if (object_.reset().get(ignored)) refuse();
    for (auto entry : object_) {
        od::field field;
        if (std::move(entry).get(field)) refuse();
        const std::string_view key = plainKey(field.key());
        std::size_t i = 0;
        while (i < askedCount_ && key != asked_[i]) ++i;
        if (i == askedCount_) {
            checkValue(field.value(), depth_ + 1);
            continue;
        }
        // Read above already; a second one would be the value the ordinary reader keeps.
        if (seen & (1u << i)) refuse();
        seen |= 1u << i;
    }
}

// The depth is the level of this value itself and counts for arrays and objects only. An array at
// kMaxNesting still passes; one inside it refuses, which also bounds the recursion.
void checkValue(od::value value, int depth) {
    od::json_type type;
    if (value.type().get(type)) refuse();
    switch (type) {
        case od::json_type::array: {
            if (depth > kMaxNesting) refuse();
            od::array list;
            if (value.get_array().get(list)) refuse();
            for (auto element : list) {
                od::value v;
                if (element.get(v)) refuse();
                checkValue(v, depth + 1);
            }
            return;
        }
        case od::json_type::object: {
            if (depth > kMaxNesting) refuse();
            od::object object;
            if (value.get_object().get(object)) refuse();
            for (auto entry : object) {
                od::field field;
                std::string_view key;
                if (std::move(entry).get(field) || field.unescaped_key().get(key)) refuse();
                checkValue(field.value(), depth + 1);
            }
            return;
        }
        case od::json_type::number: {
            od::number n;
            if (value.get_number().get(n)) refuse();
            return;
        }
        case od::json_type::string:
            (void)string(value);
            return;
        case od::json_type::boolean: {
            bool b;
            if (value.get_bool().get(b)) refuse();
            return;
        }
        case od::json_type::null: {
            bool isNull = false;
            if (value.is_null().get(isNull) || !isNull) refuse();
            return;
        }
    }
    refuse();
}

// The view points into the parser's own buffer, so callers copy, parse or compare it at once.
std::string_view string(od::value& value) {
    std::string_view s;
    if (value.get_string().get(s)) refuse();
    return s;
}

QString requiredUuid(const OnDemandMap& m) {
    od::value* v = m.find("uuid");
    if (!v) refuse();
    return qstr(string(*v));
}

QString text(const OnDemandMap& m, const char* key, const char* fallback) {
    od::value* v = m.find(key);
    return v ? qstr(string(*v)) : QString::fromUtf8(fallback);
}

std::optional<QString> optText(const OnDemandMap& m, const char* key) {
    od::value* v = m.find(key);
    if (!v) return std::nullopt;
    return qstr(string(*v));
}

// Integers only: a whole float, and a number beyond 64 bits, are left to the ordinary reader.
qint64 integer(const OnDemandMap& m, const char* key, qint64 fallback) {
    od::value* v = m.find(key);
    if (!v) return fallback;
    std::int64_t n;
    if (v->get_int64().get(n)) refuse();
    return n;
}

// 12.7 refuses here, and the ordinary reader then cuts it to 12.
qint64 truncatedInteger(const OnDemandMap& m, const char* key) {
    return integer(m, key);
}

bool boolean(const OnDemandMap& m, const char* key, bool fallback) {
    od::value* v = m.find(key);
    if (!v) return fallback;
    bool b;
    if (v->get_bool().get(b)) refuse();
    return b;
}

// A value that is not a text refuses, but a text that does not parse reads as none, like a missing
// one.
std::optional<QDateTime> optDate(const OnDemandMap& m, const char* key) {
    od::value* v = m.find(key);
    if (!v) return std::nullopt;
    return parseIso8601(string(*v));
}

QDateTime dateOrNow(const OnDemandMap& m, const char* key) {
    auto d = optDate(m, key);
    return d ? *d : Clock::now();
}

std::optional<QDateTime> optInstant(const OnDemandMap& m, const char* key) {
    auto d = optDate(m, key);
    if (d) return d->toLocalTime();
    return std::nullopt;
}

QDateTime instantOrNow(const OnDemandMap& m, const char* key) {
    auto d = optInstant(m, key);
    return d ? *d : Clock::now();
}

}  // namespace RecordIo
