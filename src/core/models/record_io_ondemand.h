#pragma once

#include "models/record_io.h"

#include <simdjson.h>

// The fast reader: record maps read in place from the stored text with simdjson's on-demand
// parser, straight into the record types. It takes on only what it can read exactly as the
// ordinary reader does (well-typed values, plain keys, each key once); on anything else it
// throws OnDemandRefused and the caller reads the text the ordinary way, so results never
// differ. Values it does not read are still checked, as the ordinary parser checks all text.
namespace RecordIo {

struct OnDemandRefused {};

inline constexpr int kMaxNesting = StoredRecord::kMaxNesting;

class OnDemandMap {
public:
    OnDemandMap(simdjson::ondemand::object object, int depth) : object_(object), depth_(depth) {}
    OnDemandMap(const OnDemandMap&) = delete;
    OnDemandMap& operator=(const OnDemandMap&) = delete;

    // The value at key, or nullptr when missing or null. Each key is asked for once at most.
    simdjson::ondemand::value* find(const char* key) const;
    // After reading: refuses repeated keys and keys written with escapes (the ordinary reader
    // keeps the last value and unescapes keys), and checks the fields nobody asked for.
    void finish() const;
    int depth() const { return depth_; }

private:
    mutable simdjson::ondemand::object object_;
    mutable simdjson::ondemand::value current_;
    mutable std::array<const char*, 24> asked_{};
    mutable std::size_t askedCount_ = 0;
    int depth_;
};

[[noreturn]] inline void refuse() {
    throw OnDemandRefused{};
}

// Reads the whole value only to check it, as the ordinary parser would.
void checkValue(simdjson::ondemand::value value, int depth);
std::string_view string(simdjson::ondemand::value& value);

QString requiredUuid(const OnDemandMap& m);
QString text(const OnDemandMap& m, const char* key, const char* fallback = "");
std::optional<QString> optText(const OnDemandMap& m, const char* key);
qint64 integer(const OnDemandMap& m, const char* key, qint64 fallback = 0);
qint64 truncatedInteger(const OnDemandMap& m, const char* key);
bool boolean(const OnDemandMap& m, const char* key, bool fallback);
std::optional<QDateTime> optDate(const OnDemandMap& m, const char* key);
QDateTime dateOrNow(const OnDemandMap& m, const char* key);
std::optional<QDateTime> optInstant(const OnDemandMap& m, const char* key);
QDateTime instantOrNow(const OnDemandMap& m, const char* key);

template <typename E, std::size_t N>
E enumeration(const OnDemandMap& m, const char* key, const std::array<const char*, N>& names,
              E fallback) {
    simdjson::ondemand::value* v = m.find(key);
    if (!v) return fallback;
    const std::string_view s = string(*v);
    for (std::size_t i = 0; i < N; ++i)
        if (s == names[i]) return static_cast<E>(i);
    return fallback;
}

template <typename E, typename F>
void readList(const OnDemandMap& m, const char* key, QList<E>& out, F&& readOne) {
    simdjson::ondemand::value* v = m.find(key);
    if (!v) return;
    if (m.depth() + 2 > kMaxNesting) refuse();
    simdjson::ondemand::array list;
    if (v->get_array().get(list)) refuse();
    for (auto element : list) {
        simdjson::ondemand::object object;
        if (element.get_object().get(object)) refuse();
        const OnDemandMap child(object, m.depth() + 2);
        out.append(readOne(child));
        child.finish();
    }
}

}  // namespace RecordIo
