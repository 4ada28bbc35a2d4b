// The demo account: records arrive through sync in the program's own maps (keys and order),
// cover every status, and the money adds up.
#include <map>
#include <regex>
#include <set>

#include <zlib.h>

#include "admin.h"
#include "harness.h"
#include "mailer.h"

using namespace zt;

using Records = std::map<std::string, std::vector<Json>>;

// Every record of the account, by collection, pulled as the program pulls them.
Records pullAll(TestServer& s, const std::string& token) {
    std::map<std::string, std::vector<Json>> byCollection;
    // Starting from 0 asks for the whole account; after that, only the server's own next cursor is
    // sent back.
    int64_t cursor = 0;
    for (;;) {
        auto r = s.call("POST", "sync", Json{{"last_pulled_ms", cursor}}, token);
        REQUIRE(r.status == 200);
        for (auto& [name, list] : r.json["pull"].items())
            for (auto& rec : list) {
                // A freshly seeded account has no tombstones.
                CHECK_EQ(rec["deleted"], Json(false));
                // The identity is held twice, in the sync envelope and in the payload, and the two
                // must agree.
                CHECK_EQ(rec["uuid"], rec["payload"]["uuid"]);
                // Records are appended without merging, so one delivered on two pages would show
                // up in the sizes and sums the tests check.
                byCollection[name].push_back(rec["payload"]);
            }
        cursor = r["next_cursor_ms"];
        if (!r["has_more"].get<bool>()) break;
    }
    return byCollection;
}

// The records are the program's own maps: keys in order, dates, instants and uuids well formed.
void checkProgramShapes(Records& byCollection) {
    // The order in each list matters, because it is compared with the order in which the record
    // yields its keys. That relies on Json keeping insertion order instead of sorting.
    const std::map<std::string, std::vector<std::string>> keys = {
        {"clients", {"uuid", "name", "company", "phone", "email", "notes"}},
        {"projects",
         {"uuid", "title", "client_uuid", "description", "status", "budget_type", "budget_amount",
          "hourly_rate", "monthly_fee", "start_date", "due_date", "scope", "revisions_included",
          "extra_revision_fee", "prepayment_percent"}},
        {"milestones", {"uuid", "project_uuid", "title", "amount", "due_date", "status", "sort"}},
        {"scope_changes",
         {"uuid", "project_uuid", "title", "description", "extra_cost", "extra_days", "status",
          "created_at"}},
        {"tasks",
         {"uuid", "title", "note", "project_uuid", "status", "priority", "due_at",
          "estimate_minutes", "checklist", "attachments", "created_at", "done_at", "repeat"}},
        {"time_entries",
         {"uuid", "project_uuid", "task_uuid", "started_at", "duration_seconds", "note",
          "billable"}},
        {"notes", {"uuid", "title", "body", "project_uuid", "pinned", "updated_at"}},
        {"invoices",
         {"uuid", "number", "client_uuid", "client_name", "project_uuid", "issue_date", "due_date",
          "items", "discount", "tax_percent", "status", "notes"}},
        {"payment_records",
         {"uuid", "amount", "date", "method", "invoice_uuid", "project_uuid", "client_uuid", "note",
          "transfer_invoice_uuid", "transfer_group_uuid"}},
        {"expenses", {"uuid", "amount", "date", "category", "project_uuid", "note"}},
        {"ledger_entries",
         {"uuid", "kind", "title", "amount", "date", "category", "paid", "rule_uuid",
          "remind_days_before", "note"}},
        {"ledger_rules",
         {"uuid", "kind", "title", "amount", "start_date", "category", "day_of_month", "end_date",
          "active", "remind_days_before", "note"}},
    };
    // Version 4 only: the third group starts with 4 and the fourth with 8, 9, a or b.
    const std::regex uuidV4(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    // A calendar date is midnight with milliseconds and no zone, as in 2026-01-05T00:00:00.000.
    const std::regex date(R"(^\d{4}-\d{2}-\d{2}T00:00:00\.000$)");
    // An instant is in UTC with a closing Z and whole seconds, as in 2026-01-05T09:30:00.000Z.
    const std::regex instant(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.000Z$)");
    // The key's name decides which form applies; due_at counts as a date despite its ending.
    const std::set<std::string> dateKeys = {"start_date", "due_date", "issue_date",
                                            "date",       "due_at",   "end_date"};
    const std::set<std::string> instantKeys = {"created_at", "done_at", "started_at", "updated_at"};
    for (const auto& [name, expected] : keys) {
        // Indexing creates an empty list for a collection that never arrived, which the size test
        // then reports as 0 records. This is why the parameter is not const.
        const auto& records = byCollection[name];
        if (records.size() < 3)
            report(__FILE__, __LINE__, name + ": only " + std::to_string(records.size()));
        for (const auto& rec : records) {
            std::vector<std::string> got;
            for (auto& [k, v] : rec.items()) {
                got.push_back(k);
                // Only strings are matched, so an unset date may be null.
                if (v.is_string() && dateKeys.count(k) &&
                    !std::regex_match(v.get<std::string>(), date))
                    report(__FILE__, __LINE__, name + "." + k + " = " + v.dump());
                if (v.is_string() && instantKeys.count(k) &&
                    !std::regex_match(v.get<std::string>(), instant))
                    report(__FILE__, __LINE__, name + "." + k + " = " + v.dump());
                // The length test comes first so that substr never starts before the beginning.
                // The plain uuid key is too short to match here and is checked after the loop; a
                // null reference is accepted.
                if (k.size() > 5 && k.substr(k.size() - 5) == "_uuid" && !v.is_null() &&
                    !std::regex_match(v.get<std::string>(), uuidV4))
                    report(__FILE__, __LINE__, name + "." + k + " = " + v.dump());
            }
            // Comparing whole lists catches a missing key, an extra one and a changed order alike.
            if (got != expected) report(__FILE__, __LINE__, name + " keys: " + rec.dump());
            CHECK(std::regex_match(rec["uuid"].get<std::string>(), uuidV4));
        }
    }
}

TEST_CASE("seed: demo account in the program's record maps") {
    TestServer s;
    // The admin command works on the same database the running test server reads, so its records
    // can be pulled over HTTP.
    const auto db = s.db();
    REQUIRE(zs::runAdmin({"--db", db, "seed-demo", "--email", "demo@zelvant.example", "--password",
                          "demo-password", "--fast-hash"}) == 0);
    // Seeding again keeps the account as it is.
    REQUIRE(zs::runAdmin({"--db", db, "seed-demo", "--email", "demo@zelvant.example", "--password",
                          "other-password", "--fast-hash"}) == 0);
    auto login = s.call("POST", "auth/login",
                        Json{{"email", "demo@zelvant.example"}, {"password", "demo-password"}});
    REQUIRE(login.status == 200);
    CHECK_EQ(login["user"]["bank_card_number"], Json("6104337812345678"));

    Records byCollection = pullAll(s, login["token"]);
    checkProgramShapes(byCollection);
    // Collects the distinct values of one text field; comparing them as a set fails on a missing
    // status as well as on an unexpected one.
    auto values = [&](const std::string& name, const char* key) {
        std::set<std::string> out;
        for (const auto& r : byCollection[name]) out.insert(r[key].get<std::string>());
        return out;
    };
    CHECK_EQ(values("projects", "budget_type"),
             (std::set<std::string>{"fixed", "hourly", "retainer"}));
    CHECK_EQ(values("tasks", "status"),
             (std::set<std::string>{"todo", "doing", "blocked", "done"}));
    CHECK_EQ(values("invoices", "status"),
             (std::set<std::string>{"draft", "sent", "partial", "paid", "overdue", "voided"}));
    CHECK(byCollection["projects"].size() >= 5);

    // Every paid invoice is covered exactly by its payments (transfers included); the partial one
    // is not; the transfer's two records cancel out.
    std::map<std::string, int64_t> paidTo;
    std::map<std::string, int64_t> groups;
    // Amounts are signed: a transfer of 500 is -500 on one record and 500 on the other, so its
    // group sums to 0 while each invoice gets its own share.
    for (const auto& p : byCollection["payment_records"]) {
        if (!p["invoice_uuid"].is_null()) paidTo[p["invoice_uuid"]] += p["amount"].get<int64_t>();
        if (!p["transfer_group_uuid"].is_null())
            groups[p["transfer_group_uuid"]] += p["amount"].get<int64_t>();
    }
    // Requires the one transfer to exist; with no groups the loop below would pass without
    // checking anything.
    CHECK_EQ(groups.size(), size_t(1));
    for (const auto& [g, sum] : groups) CHECK_EQ(sum, int64_t(0));
    for (const auto& inv : byCollection["invoices"]) {
        int64_t subtotal = 0;
        for (const auto& l : inv["items"])
            subtotal += l["qty"].get<int64_t>() * l["unit_price"].get<int64_t>();
        const int64_t base = subtotal - inv["discount"].get<int64_t>();
        // The discount comes off before tax, and the division drops fractions: a base of 1005 at
        // 10 percent gives 10050 / 100 = 100, total 1105.
        const int64_t total = base + base * inv["tax_percent"].get<int64_t>() / 100;
        const auto status = inv["status"].get<std::string>();
        // An invoice without payments reads as 0 here.
        const int64_t paid = paidTo[inv["uuid"]];
        if (status == "paid") CHECK_EQ(paid, total);
        if (status == "partial") CHECK(paid > 0 && paid < total);
    }
}

TEST_CASE("seed: a large account of the demo's shapes, every reference resolving") {
    TestServer s;
    const auto db = s.db();
    const std::vector<std::string> seed = {"--db", db, "seed-large", "--email", "big@zelvant.example",
                                           "--password", "big-password", "--records", "3000",
                                           "--fast-hash"};
    REQUIRE(zs::runAdmin(seed) == 0);
    // A second run never adds to an existing account.
    CHECK(zs::runAdmin(seed) != 0);
    // A record count that is not a number must make the command fail.
    CHECK(zs::runAdmin({"--db", db, "seed-large", "--email", "x@zelvant.example", "--password",
                        "big-password", "--records", "many", "--fast-hash"}) != 0);

    auto login = s.call("POST", "auth/login",
                        Json{{"email", "big@zelvant.example"}, {"password", "big-password"}});
    REQUIRE(login.status == 200);
    Records byCollection = pullAll(s, login["token"]);
    checkProgramShapes(byCollection);

    size_t total = 0;
    // Filled for all collections before any reference is followed, since a record may point to a
    // collection that comes later in the map.
    std::map<std::string, std::set<std::string>> uuids;
    for (const auto& [name, list] : byCollection) {
        total += list.size();
        for (const auto& r : list) uuids[name].insert(r["uuid"].get<std::string>());
    }
    // The total may fall up to 100 short of the 3000 asked for, or pass it by 10.
    CHECK(total >= 2900);
    CHECK(total <= 3010);  // a few collections have a floor
    CHECK(byCollection["tasks"].size() > byCollection["projects"].size());
    CHECK(byCollection["time_entries"].size() > byCollection["clients"].size());

    // Maps a reference field to the collection that must hold its target. Collections differ in
    // their fields, so the loop below first asks whether a record has the key at all.
    const std::map<std::string, std::string> refers = {{"client_uuid", "clients"},
                                                       {"project_uuid", "projects"},
                                                       {"task_uuid", "tasks"},
                                                       {"invoice_uuid", "invoices"}};
    for (const auto& [name, list] : byCollection)
        for (const auto& r : list)
            for (const auto& [key, target] : refers)
                if (r.contains(key) && !r[key].is_null() &&
                    !uuids[target].count(r[key].get<std::string>()))
                    report(__FILE__, __LINE__, name + "." + key + " points nowhere: " + r.dump());
}

// Returns the unpacked text, or an empty string for anything but a complete gzip stream. The
// caller relies on that: parsing an empty string gives a discarded value, which it reports.
std::string gunzip(const std::string& packed) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib expect a gzip header instead of its own.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    std::string out;
    char buffer[65536];
    // next_in may be declared without const, but inflate only reads from it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    // Each round refills the 64 KiB buffer. Input that is cut short ends the loop too: once
    // inflate can make no progress it returns an error instead of Z_OK.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        // What remains in avail_out was not written, so the difference is this round's output.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : std::string();
}

TEST_CASE("sync: a large page travels gzipped once, only to clients that take gzip") {
    TestServer s;
    const auto db = s.db();
    REQUIRE(zs::runAdmin({"--db", db, "seed-large", "--email", "big@zelvant.example", "--password",
                          "big-password", "--records", "1500", "--fast-hash"}) == 0);
    auto login = s.call("POST", "auth/login",
                        Json{{"email", "big@zelvant.example"}, {"password", "big-password"}});
    REQUIRE(login.status == 200);
    const std::string token = login["token"];
    const std::string body = Json{{"last_pulled_ms", 0}}.dump();
    const auto page = [&](const std::string& accept) {
        auto c = s.client();
        // Otherwise the client would unpack the body itself and the packed size could not be
        // measured.
        c->set_decompress(false);
        httplib::Headers h{{"Authorization", "Bearer " + token}};
        if (!accept.empty()) h.emplace("Accept-Encoding", accept);
        return c->Post("/api/v1/sync", h, body, "application/json");
    };
    const auto plain = page("");
    // The result is empty when the request itself failed, so it must be tested before its status
    // is read.
    REQUIRE(plain && plain->status == 200);
    const Json expected = Json::parse(plain->body);
    // Makes sure the page holds several collections and is worth comparing.
    CHECK(expected["pull"].size() > 3);

    // The coding's name ignores case, x-gzip counts as gzip, and a quality of zero, also written
    // 0.0, refuses it.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"gzip, deflate", true}, {"GZIP", true},          {"deflate, gzip;q=0.5", true},
        {"gzip;q=0", false},     {"gzip; q=0.0", false},  {"br", false},
        {"identity", false},     {"x-gzip", true},
    };
    for (const auto& [accept, gzipped] : cases) {
        const auto r = page(accept);
        REQUIRE(r && r->status == 200);
        const bool packed = r->get_header_value("Content-Encoding") == "gzip";
        if (packed != gzipped) report(__FILE__, __LINE__, "Accept-Encoding: " + accept);
        // Same answer, apart from the server's clock.
        Json got = Json::parse(packed ? gunzip(r->body) : r->body, nullptr, false);
        // Parsing was told not to throw, so a bad body arrives as a discarded value; there is
        // nothing to compare, and the next case goes on.
        if (got.is_discarded()) {
            report(__FILE__, __LINE__, "unreadable body for " + accept);
            continue;
        }
        // Each answer carries its own time; copying the expected one lets the rest be compared as
        // a whole.
        got["server_ms"] = expected["server_ms"];
        if (got != expected) report(__FILE__, __LINE__, "different page for " + accept);
        // Packing must bring the body below a third: a plain page of 30000 bytes has to travel in
        // fewer than 10000.
        if (packed) CHECK(r->body.size() * 3 < plain->body.size());
    }
}

int main(int argc, char** argv) {
    // Installed before any test starts a server, so log lines do not mix with the test output.
    zs::setLogSink([](const std::string&) {});
    return zt::runAll(argc, argv);
}
