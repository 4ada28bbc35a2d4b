/*
 * Takes a client's changed records, hands them to the exchange service, and answers with the
 * changes the client lacks, grouped by collection. The body is checked in full before the service
 * is called, so a malformed record anywhere means nothing from the request is stored. Records that
 * are too large are the exception: they are set aside, reported by uuid, and the rest go on. The
 * answer is put together as text, because payloads are already JSON and can be copied in without
 * parsing them again.
 */
#include <array>

#include "controllers.h"
#include "validation.h"

namespace zs {

using namespace validation;

namespace {

// The payload goes in as raw JSON text, so its key order survives; it must already be valid JSON.
std::string wireRecord(const std::string& uuid, const std::string& payload, int64_t updatedMs,
                       bool deleted) {
    std::string out;
    out.reserve(payload.size() + uuid.size() + 64);
    // Stored uuids have the UUID shape, so quoting needs no escaping.
    out += "{\"uuid\":\"";
    out += uuid;
    out += "\",\"payload\":";
    out += payload;
    out += ",\"updated_ms\":";
    out += std::to_string(updatedMs);
    out += deleted ? ",\"deleted\":true}" : ",\"deleted\":false}";
    return out;
}

// Length of wireRecord(...) without building it.
size_t wireRecordSize(const std::string& uuid, const std::string& payload, int64_t updatedMs,
                      bool deleted) {
    // minus the "0" stamp and the "false"
    static const size_t fixed = wireRecord("", "", 0, false).size() - 1 - 5;
    // The fixed part is 47 bytes. A 36-character uuid, payload {}, a 13-digit stamp and
    // deleted=false give 47 + 36 + 2 + 13 + 5 = 103.
    return fixed + uuid.size() + payload.size() + std::to_string(updatedMs).size() +
           (deleted ? 4 : 5);
}

}  // namespace

void SyncController::sync(const httplib::Request& req, httplib::Response& res,
                          const Caller& caller) {
    const auto& auth = caller;
    const Json body = parseBody(req);
    int64_t cursor = 0;
    // Despite its name, this is a sequence number from an earlier next_cursor_ms, not a time.
    // Missing or null means 0, a pull from the start. An integer above the int64 range turns
    // negative in the conversion and is refused too.
    if (auto it = body.find("last_pulled_ms"); it != body.end() && !it->is_null()) {
        if (!it->is_number_integer() || it->get<int64_t>() < 0)
            failFields(
                Json{{"last_pulled_ms", {"The last_pulled_ms must be a non-negative integer."}}});
        cursor = it->get<int64_t>();
    }
    std::vector<PushedRecord> pushes;
    std::vector<std::string> sizeRejected;
    if (auto it = body.find("changes"); it != body.end() && !it->is_null()) {
        if (!it->is_object()) failFields(Json{{"changes", {"The changes must be an object."}}});
        for (auto& [name, list] : it->items()) {
            const std::string where = "changes." + name;
            if (collectionIndex(name) < 0)
                failFields(Json{{"changes", {"Unknown collection " + name + "."}}});
            if (!list.is_array()) failFields(Json{{"changes", {where + " must be a list."}}});
            for (size_t i = 0; i < list.size(); ++i) {
                const auto& r = list[i];
                const std::string at = where + "." + std::to_string(i);
                if (!r.is_object()) failFields(Json{{"changes", {at + " must be an object."}}});
                auto uuid = r.find("uuid");
                // wireRecord relies on this check, since it writes the uuid without escaping.
                if (uuid == r.end() || !uuid->is_string() || !isUuid(uuid->get<std::string>()))
                    failFields(Json{{"changes", {at + ".uuid must be a UUID."}}});
                auto payload = r.find("payload");
                if (payload != r.end() && !payload->is_object() && !payload->is_null())
                    failFields(Json{{"changes", {at + ".payload must be an object."}}});
                auto ms = r.find("updated_ms");
                if (ms == r.end() || !ms->is_number_integer() || ms->get<int64_t>() < 0)
                    failFields(
                        Json{{"changes", {at + ".updated_ms must be a non-negative integer."}}});
                auto del = r.find("deleted");
                if (del != r.end() && !del->is_boolean() && !del->is_null())
                    failFields(Json{{"changes", {at + ".deleted must be true or false."}}});
                // A missing or null payload is stored as {}, and a missing or null deleted flag as
                // false. The replace handler swaps invalid UTF-8 for a substitute character, where
                // the default would throw.
                PushedRecord p{name, uuid->get<std::string>(),
                               payload != r.end() && payload->is_object()
                                   ? payload->dump(-1, ' ', false, Json::error_handler_t::replace)
                                   : "{}",
                               ms->get<int64_t>(),
                               del != r.end() && del->is_boolean() && del->get<bool>()};
                // Measured in the form a later pull would send, not as received; a record of
                // exactly the limit passes.
                if (wireRecordSize(p.uuid, p.payload, p.updatedMs, p.deleted) >
                    limits::kMaxRecordBytes) {
                    sizeRejected.push_back(p.uuid);
                    continue;
                }
                pushes.push_back(std::move(p));
            }
        }
    }

    const PullPage page = sync_.exchange(auth.user.id, cursor, std::move(pushes));
    const auto& rows = page.rows;
    const auto nextCursor = page.nextCursor;
    const bool hasMore = page.hasMore;

    std::array<std::string, kCollections.size()> lists;
    for (const auto& r : rows) {
        const int idx = collectionIndex(r.collection);
        // An index of -1 cast to size_t would run far past the array.
        if (idx < 0) continue;
        auto& out = lists[static_cast<size_t>(idx)];
        out += out.empty() ? "[" : ",";
        out += wireRecord(r.uuid, r.payloadJson, r.updatedMs, r.deleted);
    }
    std::string answer = "{\"size_rejected\":";
    answer += Json(sizeRejected).dump();
    answer += ",\"pull\":{";
    bool first = true;
    // An empty string marks a collection without rows and is left out; the others still lack their
    // closing bracket, which is added here.
    for (size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].empty()) continue;
        if (!first) answer += ",";
        first = false;
        answer += "\"";
        answer += kCollections[i];
        answer += "\":";
        answer += lists[i];
        answer += "]";
    }
    answer += "},\"next_cursor_ms\":" + std::to_string(nextCursor);
    answer += ",\"server_ms\":" + std::to_string(ctx.now());
    answer += hasMore ? ",\"has_more\":true}" : ",\"has_more\":false}";
    sendLargeJson(req, res, std::move(answer));
}

void SyncController::mount(Router& router) {
    // The handler captures this, so the controller must outlive the router's use of it.
    router.add({"POST",
                "sync",
                Access::signedIn,
                limits::kSyncBodyBytes,
                [this](const HttpRequest& q, HttpResponse& s, const Caller& c) { sync(q, s, c); },
                {}});
}

}  // namespace zs
