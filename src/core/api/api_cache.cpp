/*
 * Stores server answers as JSON text in the local settings, one entry per path, each an object
 * with the write time "at" and the answer "data". read() respects an age limit, readAny() takes an
 * entry of whatever age, and both treat damaged text as a miss. ApiClient::getCached() uses the
 * first before a request and the second after a failed one.
 */
#include "api/api_cache.h"

#include "db/local_store.h"
#include "utils/clock.h"

using Json = nlohmann::ordered_json;

namespace {
// Every path the program caches; sign-out removes them all.
const QStringList kCachedPaths = {QStringLiteral("attachments")};

std::optional<Json> entry(const QString& path) {
    const auto text = LocalStore::getSetting(ApiCache::keyFor(path));
    if (!text) return std::nullopt;
    Json j = Json::parse(text->toStdString(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
}
}  // namespace

QString ApiCache::keyFor(const QString& path) {
    return QStringLiteral("api_cache_v%1:").arg(kVersion) + path;
}

std::optional<Json> ApiCache::read(const QString& path, std::chrono::milliseconds ttl) {
    const auto e = entry(path);
    if (!e) return std::nullopt;
    qint64 at = 0;
    // A missing "at" stays 0 and so counts as very old. With a ttl of 60000 ms, an entry aged
    // exactly 60000 is still served, one aged 60001 is not.
    if (auto it = e->find("at"); it != e->end() && it->is_number_integer()) at = it->get<qint64>();
    if (Clock::nowMs() - at > ttl.count()) return std::nullopt;
    auto data = e->find("data");
    if (data == e->end()) return std::nullopt;
    return *data;
}

std::optional<Json> ApiCache::readAny(const QString& path) {
    const auto e = entry(path);
    if (!e) return std::nullopt;
    auto data = e->find("data");
    if (data == e->end()) return std::nullopt;
    return *data;
}

void ApiCache::write(const QString& path, const Json& data) {
    Json e = Json::object();
    e["at"] = Clock::nowMs();
    e["data"] = data;
    LocalStore::setSetting(keyFor(path), QString::fromStdString(e.dump()));
}

void ApiCache::invalidate(const QString& path) { LocalStore::setSetting(keyFor(path), std::nullopt); }

// A path newly passed to getCached() must join kCachedPaths, or its answer outlives the sign-out.
void ApiCache::clearAll() {
    for (const QString& path : kCachedPaths) invalidate(path);
}
