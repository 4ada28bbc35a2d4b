// Seeded random, mutated and truncated bodies against every route: each answer must be a 2xx or
// 4xx with a JSON body, and the server must keep answering.
#include <random>

#include "harness.h"
#include "mailer.h"

using namespace zt;

namespace {

// One row of the route table. When multipart is true the test sends form fields through upload and
// uses method only in its failure report; when false it sends a raw body with that method.
struct Route {
    std::string method, path;
    bool multipart;
};

// Plausible bodies for each route, the seeds of the mutations.
std::vector<std::string> seedsFor(const Route& r) {
    // The record is well formed, so a lightly mutated body can still get past parsing. The sync
    // seeds carry no changes, one record, and the same record twice in one batch, which brings in
    // a duplicate uuid.
    const std::string rec = wire(uuidN(1), {{"title", "کار"}, {"n", 1}}, 5).dump();
    if (r.path == "sync")
        return {R"({"last_pulled_ms":0})",
                R"({"last_pulled_ms":0,"changes":{"tasks":[)" + rec + "]}}",
                R"({"last_pulled_ms":3,"changes":{"notes":[)" + rec + "," + rec + "]}}"};
    // rfind at position 0 is a prefix test, and "me" also takes in "me/two-factor". These routes
    // share one list, so each also receives bodies shaped for its neighbours.
    if (r.path.rfind("auth/", 0) == 0 || r.path.rfind("me", 0) == 0)
        return {
            R"({"email":"a@example.com","password":"password1"})",
            R"({"email":"a@example.com","code":"123456","password":"password1"})",
            R"({"first_name":"a","last_name":"b","mobile":"09120000009","email":"z@example.com","password":"password1","locale":"fa"})",
            R"({"current_password":"password1","password":"password2"})",
            R"({"enabled":true,"password":"password1"})",
            R"({"bank_card_number":"6104337812345678","bank_sheba":null,"job_title":""})"};
    return {"{}"};
}

// Works on its own copy, so the caller's seed stays intact for later iterations. The result may be
// empty, broken JSON or invalid UTF-8.
std::string mutate(std::mt19937& rng, std::string s) {
    std::uniform_int_distribution<int> kind(0, 6);
    // Both ends are included: pos(n) can return n itself. Insertion and truncation therefore pass
    // size(), where the end is a legal position, while indexing passes size() - 1.
    auto pos = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(rng); };
    // Values at the edges of parsing: 1e309 overflows a double, 9223372036854775808 is one more
    // than a signed 64-bit integer holds, \xff\xfe is not valid UTF-8, and "{\"a\":" and "]]]]"
    // unbalance the nesting.
    static const std::vector<std::string> tokens = {
        "null",        "true",     "-1",      "1e309",
        "\"\"",        "[]",       "{}",      "9223372036854775808",
        "\"\\u0000\"", "\xff\xfe", "{\"a\":", "]]]]",
        "\"۱۲۳\"",     "0.5",      "\"x\""};
    // pos(3) yields 0 to 3, so one to four mutations are stacked on the same string.
    const int rounds = 1 + static_cast<int>(pos(3));
    for (int i = 0; i < rounds; ++i) {
        switch (kind(rng)) {
            case 0:
                s = s.substr(0, pos(s.size()));
                break;  // truncate
            case 1:
                // An earlier round may have emptied the string, and size() - 1 would then wrap
                // around to a huge index.
                if (!s.empty()) s[pos(s.size() - 1)] = static_cast<char>(pos(255));
                break;
            case 2:
                s.insert(pos(s.size()), tokens[pos(tokens.size() - 1)]);
                break;
            case 3:
                // Removes 0 to 8 bytes; erase stops at the end of the string when fewer remain.
                // The cut can fall inside a multi-byte character.
                if (!s.empty()) s.erase(pos(s.size() - 1), pos(8));
                break;
            case 4: {  // replace a value after a colon
                const auto c = s.find(':', pos(s.size()));
                if (c != std::string::npos) s.insert(c + 1, tokens[pos(tokens.size() - 1)] + ",");
                break;
            }
            case 5: {  // random bytes
                // Discards what earlier rounds built and starts again from 0 to 64 bytes; later
                // rounds then mutate those.
                std::string r(pos(64), '\0');
                for (auto& ch : r) ch = static_cast<char>(pos(255));
                s = r;
                break;
            }
            // Reached for kind 6. Doubling gives two JSON documents back to back, and four such
            // rounds in a row make the body 16 times as long.
            default:
                s = s + s;
                break;
        }
    }
    return s;
}

}  // namespace

TEST_CASE("fuzz: every route answers 2xx or 4xx with JSON and keeps answering") {
    TestServer s;
    auto a = s.account("fuzz@example.com", "09120000001");
    // Something to act on: a ticket and an attachment.
    auto t = s.upload("tickets", {{"subject", "s", "", ""}, {"body", "b", "", ""}}, a.token);
    REQUIRE(t.status == 201);
    const auto tid = std::to_string(t["ticket"]["id"].get<int64_t>());
    // The uuid is the one that the GET attachments/ route below asks for, so that route has a
    // stored file to find.
    REQUIRE(s.upload("attachments",
                     {{"uuid", uuidN(5), "", ""},
                      {"owner_uuid", uuidN(6), "", ""},
                      {"file", "data", "a.txt", ""}},
                     a.token)
                .status == 201);
    const std::vector<Route> routes = {{"POST", "auth/login", false},
                                       {"POST", "auth/login/verify", false},
                                       {"POST", "auth/register", false},
                                       {"POST", "auth/verify", false},
                                       {"POST", "auth/resend", false},
                                       {"POST", "auth/forgot", false},
                                       {"POST", "auth/reset", false},
                                       {"GET", "me", false},
                                       {"PUT", "me", false},
                                       {"POST", "me/two-factor", false},
                                       {"POST", "sync", false},
                                       {"GET", "tickets", false},
                                       {"POST", "tickets", true},
                                       {"GET", "tickets/" + tid, false},
                                       {"POST", "tickets/" + tid + "/messages", true},
                                       {"POST", "tickets/" + tid + "/close", false},
                                       {"GET", "tickets/attachments/1", false},
                                       {"GET", "attachments", false},
                                       {"POST", "attachments", true},
                                       {"GET", "attachments/" + uuidN(5), false},
                                       {"GET", "app/meta", false},
                                       {"POST", "nowhere", false},
                                       {"PATCH", "sync", false}};
    // A fixed seed repeats the same draws on each run with the same standard library. One
    // generator serves all routes in turn, so adding or moving a route changes the bodies of those
    // after it.
    std::mt19937 rng(20261214);
    int sent = 0, bad = 0;
    for (const auto& route : routes) {
        const auto seeds = seedsFor(route);
        const int perRoute = route.path == "sync" || route.path.rfind("auth/", 0) == 0 ? 200 : 80;
        for (int i = 0; i < perRoute; ++i) {
            // Cycles through the seeds. Lists of 3 or 6 share no factor with the 7 and 11 used
            // below, so each seed is sent with both content types, and both with and without the
            // token.
            const auto& seed = seeds[static_cast<size_t>(i) % seeds.size()];
            Reply r;
            if (route.multipart) {
                // Every field is mutated on its own, the file name included, and the file's field
                // name alternates between the two that the upload routes are tried with.
                httplib::MultipartFormDataItems items = {
                    {"subject", mutate(rng, "subject"), "", ""},
                    {"body", mutate(rng, "متن پیام"), "", ""},
                    {"uuid", mutate(rng, uuidN(i)), "", ""},
                    {"owner_uuid", mutate(rng, uuidN(1)), "", ""},
                    {i % 2 ? "file" : "images[0]", mutate(rng, "\x89PNG bytes"),
                     mutate(rng, "a.png"), ""}};
                r = s.upload(route.path, items, a.token);
            } else {
                // Also vary the content type and leave the token out now and then.
                const std::string body = mutate(rng, seed);
                r = s.raw(route.method, route.path, body, i % 7 ? "application/json" : "text/plain",
                          i % 11 ? a.token : "");
            }
            ++sent;
            // Downloads may answer 200 with bytes that are not JSON; their error replies must
            // still be JSON objects. The plain "attachments" path has no trailing slash, so it
            // stays under the JSON rule.
            const bool binary = route.path.rfind("attachments/", 0) == 0 ||
                                route.path.rfind("tickets/attachments", 0) == 0;
            // Redirects and 5xx answers fall outside both ranges and count as bad.
            const bool okStatus =
                (r.status >= 200 && r.status < 300) || (r.status >= 400 && r.status < 500);
            const bool okBody = (binary && r.status == 200) || r.json.is_object();
            if (!okStatus || !okBody) {
                // Every bad answer is counted, but only the first ten are printed.
                if (++bad <= 10)
                    report(__FILE__, __LINE__,
                           route.method + " " + route.path + " -> " + std::to_string(r.status) +
                               " " + r.raw.substr(0, 120));
            }
        }
        // The account may have signed itself out or changed its password: sign in again.
        auto login = s.call("GET", "me", nullptr, a.token);
        // Runs once per route, not per request. The seeds include a change from password1 to
        // password2, so both are tried; if neither works, the old token stays in use.
        if (login.status != 200) {
            for (const auto& pw : {std::string("password1"), std::string("password2")}) {
                auto l = s.call("POST", "auth/login", Json{{"email", a.email}, {"password", pw}});
                if (l.status == 200) {
                    a.token = l["token"];
                    break;
                }
            }
        }
    }
    // The table gives 9 routes of 200 requests and 14 of 80, 2920 in all, so this fails if the
    // loops are cut down a lot.
    CHECK(sent > 2000);
    CHECK_EQ(bad, 0);
    CHECK_EQ(s.call("GET", "app/meta").status, 200);
}

int main(int argc, char** argv) {
    // Drops the server's log lines, which would otherwise bury the test report under thousands of
    // requests.
    zs::setLogSink([](const std::string&) {});
    return zt::runAll(argc, argv);
}
