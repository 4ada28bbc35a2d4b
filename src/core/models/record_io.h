#pragma once

#include "db/stored_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>
#include <string_view>

// The reading and writing rules every record map follows. Readers throw RecordReadError when
// a value has the wrong JSON type; missing or null values take the field's default.
class RecordReadError : public std::runtime_error {
public:
    RecordReadError(const char* key, const char* problem);
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

// Record base: the identity every stored record carries and its stored map.
class SyncEntity {
public:
    QString uuid;  // never changed after creation

    virtual ~SyncEntity() = default;
    virtual Json toMap() const = 0;

    bool operator==(const SyncEntity&) const = default;

protected:
    SyncEntity() = default;
    explicit SyncEntity(QString id) : uuid(std::move(id)) {}
    SyncEntity(const SyncEntity&) = default;
    SyncEntity(SyncEntity&&) = default;
    SyncEntity& operator=(const SyncEntity&) = default;
    SyncEntity& operator=(SyncEntity&&) = default;
};

// Local midnight of the current day (Clock::now()).
QDateTime startOfToday();
// Local midnight of the day of `t`.
QDateTime startOfDay(const QDateTime& t);

// ISO-8601: a date (with or without hyphens), optionally "T" or a space and hh[:mm[:ss[.f]]],
// optionally "Z" or ±hh[:mm]. Without a zone the result is local time; with one it is that
// instant, held in UTC. None when the text does not parse or names an impossible date.
std::optional<QDateTime> parseIso8601(std::string_view text);
// Local date-time without zone (a zoned value keeps its zone): 2025-03-21T00:00:00.000
std::string formatIsoDate(const QDateTime& t);
// UTC with "Z": 2025-03-21T06:30:00.000Z
std::string formatIsoInstant(const QDateTime& t);

namespace RecordIo {

// A stored map read in place by the fast reader (models/record_io_ondemand.h).
class OnDemandMap;

QString requiredUuid(const Json& m);
QString text(const Json& m, const char* key, const char* fallback = "");
std::optional<QString> optText(const Json& m, const char* key);
qint64 integer(const Json& m, const char* key, qint64 fallback = 0);
bool boolean(const Json& m, const char* key, bool fallback);
// Any number, a fraction cut off; for values from writers that do not keep to integers.
qint64 truncatedInteger(const Json& m, const char* key);
// A list of maps; missing or null is empty, anything else but a list of maps fails.
const Json* mapList(const Json& m, const char* key);

// Appends readOne(element) for each map of the list at key.
template <typename E, typename F>
void readList(const Json& m, const char* key, QList<E>& out, F&& readOne) {
    const Json* list = mapList(m, key);
    if (!list) return;
    out.reserve(qsizetype(list->size()));
    for (const auto& e : *list) out.append(readOne(e));
}

std::optional<QDateTime> optDate(const Json& m, const char* key);
// Missing, null or unparsable: the local time of reading (Clock::now()).
QDateTime dateOrNow(const Json& m, const char* key);
// Instants are converted to local time after parsing.
std::optional<QDateTime> optInstant(const Json& m, const char* key);
QDateTime instantOrNow(const Json& m, const char* key);

Json toJson(const QString& s);
Json toJson(const std::optional<QString>& s);
Json dateToJson(const std::optional<QDateTime>& t);
Json instantToJson(const std::optional<QDateTime>& t);

// Enumerations are stored by name; a missing, null or unknown name, and a value that is not a
// text at all, reads as the default: an enumeration never makes reading fail.
template <typename E, std::size_t N>
E enumeration(const Json& m, const char* key, const std::array<const char*, N>& names, E fallback) {
    auto it = m.find(key);
    if (it == m.end() || !it->is_string()) return fallback;
    const auto& s = it->template get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i)
        if (s == names[i]) return static_cast<E>(i);
    return fallback;
}

template <typename E, std::size_t N>
Json enumToJson(E value, const std::array<const char*, N>& names) {
    return names[static_cast<std::size_t>(value)];
}

}  // namespace RecordIo
