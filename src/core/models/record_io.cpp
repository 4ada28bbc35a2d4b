/*
 * Turns stored map values into typed fields and back, and holds the ISO 8601 parser and formatters
 * behind the date fields. The Json readers share one policy: an absent or null key gives the
 * fallback or an empty result, while a value of the wrong type throws RecordReadError with the
 * key's name. Date text that does not parse is treated as absent. Dates and instants differ in
 * writing: a local date is stored as wall time without a zone, an instant in UTC.
 */
#include "models/record_io.h"

#include "utils/clock.h"

#include <cmath>
#include <cstdio>
#include <limits>

// Puts the quoted key before the problem, as in: "amount" is fractional.
RecordReadError::RecordReadError(const char* key, const char* problem)
    : std::runtime_error(std::string("\"") + key + "\" " + problem), key_(key) {}

// Uses QDate::startOfDay rather than a fixed 00:00, because in some time zones a clock change
// skips midnight.
QDateTime startOfDay(const QDateTime& t) {
    return t.toLocalTime().date().startOfDay();
}

// Takes the date of Clock::now() without converting it, so it relies on the clock answering in
// local time.
QDateTime startOfToday() {
    return Clock::now().date().startOfDay();
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `n` digits at `pos`.
bool digits(std::string_view s, std::size_t& pos, int n, int& out) {
    // On failure neither `pos` nor `out` is changed, which lets a caller try an optional field and
    // carry on from the same place.
    if (pos + std::size_t(n) > s.size()) return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = s[pos + std::size_t(i)];
        if (!isDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    pos += std::size_t(n);
    out = v;
    return true;
}

std::string formatFields(int year, int month, int day, const QTime& time) {
    char buf[48];
    // Years outside 0 to 9999 get a sign and six digits, so year 12024 is written as +012024 and
    // parseIso8601 can tell where the year ends.
    if (year >= 0 && year <= 9999)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day,
                      time.hour(), time.minute(), time.second(), time.msec());
    else
        std::snprintf(buf, sizeof buf, "%c%06d-%02d-%02dT%02d:%02d:%02d.%03d", year < 0 ? '-' : '+',
                      year < 0 ? -year : year, month, day, time.hour(), time.minute(),
                      time.second(), time.msec());
    return buf;
}

// Converts first and reads the fields afterwards, since the calendar date can change on the way to
// UTC.
std::string formatUtc(const QDateTime& t) {
    const QDateTime u = t.toUTC();
    const QDate d = u.date();
    return formatFields(d.year(), d.month(), d.day(), u.time()) + 'Z';
}

}  // namespace

// Accepts the extended form (2024-03-05T10:30:00) and the compact one (20240305T103000), with the
// time, its smaller units and the zone optional. Returns nullopt for anything else, including
// leftover text at the end. Without a zone the result is in local time, otherwise in UTC.
std::optional<QDateTime> parseIso8601(std::string_view s) {
    std::size_t pos = 0;
    int sign = 1;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        sign = s[pos] == '-' ? -1 : 1;
        ++pos;
    }
    // Counts the leading digits to find the year's length. In 2024-03-05 the run is 4, all of it
    // year; in 20240305 it is 8, of which the last 4 are month and day.
    std::size_t run = pos;
    while (run < s.size() && isDigit(s[run])) ++run;
    const bool hyphens = run < s.size() && s[run] == '-';
    const int yearLen = int(run - pos) - (hyphens ? 0 : 4);
    if (yearLen < 4 || yearLen > 6) return std::nullopt;
    int year = 0, month = 0, day = 0;
    // Cannot fail: the run counted above holds at least yearLen digits.
    digits(s, pos, yearLen, year);
    if (hyphens) ++pos;
    if (!digits(s, pos, 2, month)) return std::nullopt;
    if (hyphens) {
        if (pos >= s.size() || s[pos] != '-') return std::nullopt;
        ++pos;
    }
    if (!digits(s, pos, 2, day)) return std::nullopt;
    // QDate does the calendar check, so 2023-02-29 is refused, and so is year 0, which QDate does
    // not have.
    const QDate date(sign * year, month, day);
    if (!date.isValid() || month != date.month() || day != date.day()) return std::nullopt;

    int hour = 0, minute = 0, second = 0, msec = 0;
    bool zoned = false;
    int offsetSeconds = 0;
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
        ++pos;
        if (!digits(s, pos, 2, hour)) return std::nullopt;
        auto unit = [&](int& out) {
            // Works on a copy of the position, so a missing unit leaves `pos` alone. In 10:30Z the
            // try for seconds fails and the Z is still there for the zone check.
            std::size_t p = pos;
            if (p < s.size() && s[p] == ':') ++p;
            if (!digits(s, p, 2, out)) return false;
            pos = p;
            return true;
        };
        // The chain stops at the first unit that is missing, leaving the rest zero. A fraction is
        // accepted only after seconds.
        if (unit(minute) && unit(second) && pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            const std::size_t start = pos;
            while (pos < s.size() && isDigit(s[pos])) {
                // Milliseconds are kept; finer digits are dropped.
                if (pos - start < 3) msec = msec * 10 + (s[pos] - '0');
                ++pos;
            }
            if (pos == start) return std::nullopt;
            // Scales short fractions to milliseconds: .5 gives 5, then 50, then 500.
            for (std::size_t n = pos - start; n < 3; ++n) msec *= 10;
        }
        if (pos < s.size() && s[pos] == ' ') ++pos;
        if (pos < s.size()) {
            zoned = true;
            if (s[pos] == 'Z' || s[pos] == 'z') {
                ++pos;
            } else if (s[pos] == '+' || s[pos] == '-') {
                const int dir = s[pos] == '-' ? -1 : 1;
                ++pos;
                int oh = 0, om = 0;
                if (!digits(s, pos, 2, oh)) return std::nullopt;
                if (pos < s.size()) {
                    if (s[pos] == ':') ++pos;
                    if (!digits(s, pos, 2, om)) return std::nullopt;
                }
                if (oh > 23 || om > 59) return std::nullopt;
                offsetSeconds = dir * (oh * 3600 + om * 60);
            } else {
                return std::nullopt;
            }
            // Text after the zone makes the whole value invalid.
            if (pos != s.size()) return std::nullopt;
        }
        // Two digits can hold up to 99, so the ranges are checked here. Hour 24 and a leap second
        // of 60 are refused.
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    const QTime time(hour, minute, second, msec);
    if (!zoned) return QDateTime(date, time);
    // The offset is subtracted to reach UTC: 2024-03-05T01:00+03:30 has an offset of 12600 seconds
    // and becomes 21:30 UTC on 4 March.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

// Local values are written as wall time with no zone, so the calendar day survives a move between
// time zones. In UTC, midnight of 5 March at +03:30 would be stored as 20:30 on 4 March. Values in
// other time specs are written in UTC with a Z.
std::string formatIsoDate(const QDateTime& t) {
    if (t.timeSpec() != Qt::LocalTime) return formatUtc(t);
    const QDate d = t.date();
    return formatFields(d.year(), d.month(), d.day(), t.time());
}

std::string formatIsoInstant(const QDateTime& t) {
    return formatUtc(t);
}

namespace RecordIo {

namespace {

// Treats a null value like an absent key, which is what lets the readers use one fallback for
// both. The pointer refers into `m` and is valid only as long as `m` is unchanged.
const Json* find(const Json& m, const char* key) {
    auto it = m.find(key);
    if (it == m.end() || it->is_null()) return nullptr;
    return &*it;
}

// The value must already be known to be a string. The size is passed along, so text with an
// embedded zero character is not cut short.
QString qstr(const Json& v) {
    const auto& s = v.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

// Does not use find, because null is an error here and not a reason to fall back. The record
// readers call it first, so a value that is not a map is rejected before other keys are read.
QString requiredUuid(const Json& m) {
    if (!m.is_object()) throw RecordReadError("uuid", "is missing: the record is not a map");
    auto it = m.find("uuid");
    if (it == m.end() || !it->is_string())
        throw RecordReadError("uuid", "is missing or not a text");
    return qstr(*it);
}

QString text(const Json& m, const char* key, const char* fallback) {
    const Json* v = find(m, key);
    if (!v) return QString::fromUtf8(fallback);
    if (!v->is_string()) throw RecordReadError(key, "is not a text");
    return qstr(*v);
}

// Keeps an empty string apart from no value: "" gives an optional holding an empty text, null
// gives nullopt.
std::optional<QString> optText(const Json& m, const char* key) {
    const Json* v = find(m, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw RecordReadError(key, "is not a text");
    return qstr(*v);
}

qint64 integer(const Json& m, const char* key, qint64 fallback) {
    const Json* v = find(m, key);
    if (!v) return fallback;
    // Has to come before the is_number_integer test, which is also true for unsigned values; a
    // number above the qint64 maximum would otherwise wrap to a negative one.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw RecordReadError(key, "is out of range");
        return qint64(u);
    }
    if (v->is_number_integer()) return v->get<qint64>();
    if (v->is_number_float()) {
        // Another writer may spell a whole number as 3.0; only a real fraction is refused.
        const double d = v->get<double>();
        if (std::trunc(d) != d) throw RecordReadError(key, "is fractional");
        // The limit lies just inside the qint64 range of about 9.22e18, because converting a
        // double beyond that range is undefined.
        if (d < -9.2e18 || d > 9.2e18) throw RecordReadError(key, "is out of range");
        return qint64(d);
    }
    throw RecordReadError(key, "is not an integer");
}

// Drops a fraction instead of refusing it, toward zero: 2.9 gives 2 and -2.9 gives -2. Values that
// are not floating point go through integer() with its usual fallback and errors.
qint64 truncatedInteger(const Json& m, const char* key) {
    const Json* v = find(m, key);
    if (!v || !v->is_number_float()) return integer(m, key);
    const double d = std::trunc(v->get<double>());
    if (d < -9.2e18 || d > 9.2e18) throw RecordReadError(key, "is out of range");
    return qint64(d);
}

// No conversion from other types: 0, 1 or "true" throws.
bool boolean(const Json& m, const char* key, bool fallback) {
    const Json* v = find(m, key);
    if (!v) return fallback;
    if (!v->is_boolean()) throw RecordReadError(key, "is not a boolean");
    return v->get<bool>();
}

// Returns null for an absent list but a valid pointer for an empty one. The elements are checked
// up front, so callers can read them as maps. The list still belongs to `m`.
const Json* mapList(const Json& m, const char* key) {
    const Json* v = find(m, key);
    if (!v) return nullptr;
    if (!v->is_array()) throw RecordReadError(key, "is not a list");
    for (const auto& e : *v)
        if (!e.is_object()) throw RecordReadError(key, "holds an element that is not a map");
    return v;
}

// Only a value that is not a text throws; a text that does not parse gives nullopt, like a missing
// key.
std::optional<QDateTime> optDate(const Json& m, const char* key) {
    const Json* v = find(m, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw RecordReadError(key, "is not a text");
    return parseIso8601(v->get_ref<const std::string&>());
}

// Also falls back to the current time for unparseable text, so reading such a record twice gives
// two different dates.
QDateTime dateOrNow(const Json& m, const char* key) {
    auto d = optDate(m, key);
    return d ? *d : Clock::now();
}

// The same moment as optDate would give, but expressed in local time, so its date() and time() are
// the local ones.
std::optional<QDateTime> optInstant(const Json& m, const char* key) {
    auto d = optDate(m, key);
    if (d) return d->toLocalTime();
    return std::nullopt;
}

QDateTime instantOrNow(const Json& m, const char* key) {
    auto d = optInstant(m, key);
    return d ? *d : Clock::now();
}

Json toJson(const QString& s) {
    return s.toStdString();
}

// An empty optional becomes an explicit null, so the key stays in the record; an empty string is
// written as "".
Json toJson(const std::optional<QString>& s) {
    return s ? Json(s->toStdString()) : Json(nullptr);
}

// An invalid QDateTime is written as null too, since it has no fields to format. dateOrNow would
// read that null back as the current time.
Json dateToJson(const std::optional<QDateTime>& t) {
    return t && t->isValid() ? Json(formatIsoDate(*t)) : Json(nullptr);
}

// Writes UTC whatever the time spec of the value, where dateToJson keeps local wall time. Pair it
// with optInstant or instantOrNow, which convert back to local time.
Json instantToJson(const std::optional<QDateTime>& t) {
    return t && t->isValid() ? Json(formatIsoInstant(*t)) : Json(nullptr);
}

}  // namespace RecordIo
