// The server probed as a stranger on the open internet would: code and password guessing,
// spoofed and forwarded addresses, enumeration, request framing, uploads, token lifetime and a
// full disk.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin.h"
#include "file_store.h"
#include "harness.h"
#include "sync_service.h"

using namespace zt;
namespace fs = std::filesystem;

namespace {

// A client whose connections leave from another loopback address.
struct From {
    // Owned here, so the source address set in the constructor holds for every request made
    // through this object.
    std::unique_ptr<httplib::Client> client;
    // set_interface binds each connection to the given local address before connecting, so the
    // server sees that address as its peer. With a trusted proxy's address, the object plays the
    // proxy.
    From(const TestServer& s, const std::string& address) : client(s.client()) {
        client->set_interface(address.c_str());
    }
    Reply post(const std::string& path, const Json& body, const httplib::Headers& extra = {}) {
        // Headers is a multimap, so an extra header is added beside one of the same name and does
        // not replace it.
        auto h = TestServer::auth("");
        for (const auto& e : extra) h.insert(e);
        return TestServer::toReply(
            client->Post(("/api/v1/" + path).c_str(), h, body.dump(), "application/json"));
    }
};

// Wrong codes for `email`'s reset until it holds `count` of them (fresh codes as needed).
void spendResetCodes(TestServer& s, const std::string& email, int count,
                     const httplib::Headers& via = {}, From* from = nullptr) {
    // Counts wrong tries across codes, while `i` below counts those on the current one. Were
    // kCodeAttempts 5, a count of 7 would take two codes, with five tries on the first and two on
    // the second.
    int spent = 0;
    while (spent < count) {
        // Another code is asked for only after the resend window has passed on the test clock.
        // Each round therefore moves the clock, and a caller measuring a daily limit needs all its
        // rounds to fit in one day.
        s.clock().advance(zs::limits::kResendWindowMs);
        CHECK_EQ(s.call("POST", "auth/forgot", Json{{"email", email}}).status, 200);
        const auto code = s.lastCode(email, "reset");
        // The guess has to be wrong whatever was mailed: it is 111111 unless that is the real
        // code, and then 222222.
        const std::string bad = code == "111111" ? "222222" : "111111";
        for (int i = 0; i < zs::limits::kCodeAttempts && spent < count; ++i, ++spent) {
            const Json body{{"email", email}, {"code", bad}, {"password", "new-password-1"}};
            auto r =
                from ? from->post("auth/reset", body, via) : s.call("POST", "auth/reset", body);
            // Each spent try must get the plain wrong-code answer, so a limit that stepped in
            // early with another message would show up here.
            CHECK_EQ(r.message(), std::string("invalid_code"));
        }
    }
}

// Asks for a fresh code, reads it from the mail and uses it at once, so a refusal comes from a
// limit and not from a stale or wrong code. Only the reset goes through `from`; the request for
// the code uses the server's own test client.
Reply resetWithRightCode(TestServer& s, const std::string& email, From* from = nullptr,
                         const httplib::Headers& via = {}) {
    s.clock().advance(zs::limits::kResendWindowMs);
    s.call("POST", "auth/forgot", Json{{"email", email}});
    const Json body{
        {"email", email}, {"code", s.lastCode(email, "reset")}, {"password", "new-password-1"}};
    return from ? from->post("auth/reset", body, via) : s.call("POST", "auth/reset", body);
}

// Sends raw bytes on a new connection; returns what the server answered within `waitMs`, and
// whether it then closed the connection.
struct RawAnswer {
    std::string text;
    bool closed = false;
    // The status code starts at index 9, after the nine characters of "HTTP/1.1 ", and atoi stops
    // at the space behind it. An empty or cut-off answer gives 0, which matches no expected
    // status.
    int status() const { return text.size() > 12 ? std::atoi(text.c_str() + 9) : 0; }
};
RawAnswer rawExchange(int port, const std::string& bytes, int waitMs = 3000) {
    RawAnswer out;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        // A failed connection looks like silence: empty text, status 0 and `closed` still false.
        return out;
    }
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. The time-out
    // applies to each recv and not to the whole exchange, so an answer arriving in pieces may take
    // longer in total.
    timeval tv{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means the server closed its side in an orderly way. A time-out or an error gives
        // -1, which ends the loop with `closed` false, so a connection kept alive costs the caller
        // the full wait.
        if (n == 0) out.closed = true;
        if (n <= 0) break;
        out.text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

// Builds the request line and headers, ending with the blank line, so a caller can append a body
// or send none. No length is added by itself: the framing headers are exactly those in `headers`.
std::string head(const std::string& method, const std::string& path,
                 const std::vector<std::string>& headers) {
    std::string out = method + " /api/v1/" + path + " HTTP/1.1\r\nHost: x\r\n";
    for (const auto& h : headers) out += h + "\r\n";
    return out + "\r\n";
}

}  // namespace

// The daily allowance is spent exactly, then probed with a right code, with the password, and with
// a right code a day later. The right code is what tells a used-up allowance from an ordinary
// wrong guess.
TEST_CASE("codes: twenty wrong codes a day per account, then every code refused until tomorrow") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    spendResetCodes(s, a.email, zs::limits::kAccountCodeFailuresPerDay);
    // The right code of a fresh mail gets the answer of a wrong one.
    const auto refused = resetWithRightCode(s, a.email);
    // Status and message are both compared, because a difference in either would tell a guesser
    // that the limit had been reached or that the code was right.
    CHECK_EQ(refused.status, 422);
    CHECK_EQ(refused.message(), std::string("invalid_code"));
    // The owner still signs in with the password.
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}}).status,
        200);
    // A full day on the test clock, on top of the resend windows already passed, puts every
    // counted failure at least 24 hours back.
    s.clock().advance(24 * 3600 * 1000LL);
    CHECK_EQ(resetWithRightCode(s, a.email).status, 200);
}

TEST_CASE("codes: one client address runs out of wrong codes across accounts") {
    zs::ServerConfig config;
    // The tests connect over loopback, so trusting the loopback address makes the server take the
    // client address from X-Forwarded-For.
    config.trustedProxies = {"127.0.0.1"};
    TestServer s(config);
    std::vector<Account> accounts;
    for (int i = 0; i < 4; ++i)
        accounts.push_back(
            s.account("u" + std::to_string(i) + "@example.com", "0912000000" + std::to_string(i)));
    From proxy(s, "127.0.0.1");
    const httplib::Headers attacker{{"X-Forwarded-For", "198.51.100.7"}};
    // Spends the address's whole allowance while keeping each account one short of its own, so
    // that only the address limit can refuse afterwards.
    int left = zs::limits::kAddressCodeFailuresPerDay;
    for (int i = 0; left > 0; ++i) {
        // With an account limit of 20, a pass takes at most 19. Were the address limit 50, the
        // passes would take 19, 19 and 12 from the first three accounts. The four accounts cover
        // at most 76, so raising the address limit beyond that needs more accounts.
        const int n = std::min(left, zs::limits::kAccountCodeFailuresPerDay - 1);
        spendResetCodes(s, accounts[static_cast<size_t>(i)].email, n, attacker, &proxy);
        left -= n;
    }
    // The last account has wrong codes to spare, but the address has none.
    CHECK_EQ(resetWithRightCode(s, accounts[3].email, &proxy, attacker).status, 422);
    // Another client, behind the same proxy, is not held up.
    CHECK_EQ(resetWithRightCode(s, accounts[3].email, &proxy, {{"X-Forwarded-For", "203.0.113.9"}})
                 .status,
             200);
}

TEST_CASE("proxy: X-Forwarded-For is believed only from a trusted proxy") {
    // Not trusted: a stranger cannot shed the limit by naming other addresses.
    {
        // The default configuration names no proxy for this test, so the stranger's header should
        // carry no weight.
        TestServer s;
        auto a = s.account("a@example.com", "09120000001");
        From stranger(s, "127.0.0.2");
        const Json wrong{{"email", a.email}, {"password", "wrong-pass"}};
        // Ten wrong passwords, each naming a different forwarded address. If the header were
        // believed, each address would have one failure and the eleventh try below would not be
        // refused.
        for (int i = 0; i < 10; ++i)
            stranger.post("auth/login", wrong,
                          {{"X-Forwarded-For", "10.0.0." + std::to_string(i)}});
        CHECK_EQ(stranger.post("auth/login", wrong, {{"X-Forwarded-For", "10.9.9.9"}}).status, 429);
    }
    // Trusted: the owner behind the same proxy is not locked out by thirty strangers with ten
    // wrong passwords each; at worst the account's tries are slowed down.
    {
        zs::ServerConfig config;
        config.trustedProxies = {"127.0.0.1"};
        // The loop below makes 30 × 10 = 300 wrong tries on one account, so the slow-down is set
        // to its smallest step to keep the test short.
        config.accountSlowDownMs = 1;
        TestServer s(config);
        auto a = s.account("a@example.com", "09120000001");
        From proxy(s, "127.0.0.1");
        const Json wrong{{"email", a.email}, {"password", "wrong-pass"}};
        for (int ip = 0; ip < 30; ++ip)
            for (int i = 0; i < 10; ++i)
                proxy.post("auth/login", wrong,
                           {{"X-Forwarded-For", "192.0.2." + std::to_string(ip)}});
        // This address is one of the thirty in the loop (ip = 3) and has used up its ten tries.
        // The 429 shows that the limit does work per forwarded address, without which the 200
        // below would prove little.
        CHECK_EQ(proxy.post("auth/login", wrong, {{"X-Forwarded-For", "192.0.2.3"}}).status, 429);
        // The right password is sent from a new address and then from a used-up one. The second is
        // refused although the password is correct, so the answer depends on which entry of the
        // header is counted.
        const Json right{{"email", a.email}, {"password", a.password}};
        CHECK_EQ(proxy.post("auth/login", right, {{"X-Forwarded-For", "203.0.113.5"}}).status, 200);
        // A forged hop in front of the real one changes nothing: the proxy's own entry counts.
        CHECK_EQ(
            proxy.post("auth/login", right, {{"X-Forwarded-For", "203.0.113.5, 192.0.2.3"}}).status,
            429);
    }
}

TEST_CASE("enumeration: a stranger's resend answers a fresh registration like an unknown one") {
    TestServer s;
    s.registerUser("new@example.com", "09120000001");
    // Taken after the registration, whose own mail is thus included, so any mail sent by the two
    // resends would change the count.
    const int mails = s.mailCount();
    From stranger(s, "127.0.0.2");
    const auto known = stranger.post("auth/resend", Json{{"email", "new@example.com"}});
    const auto unknown = stranger.post("auth/resend", Json{{"email", "ghost@example.com"}});
    CHECK_EQ(known.status, 200);
    CHECK_EQ(known.status, unknown.status);
    // The raw bodies are compared whole, because even a small difference in wording would reveal
    // which address is registered.
    CHECK_EQ(known.raw, unknown.raw);
    CHECK_EQ(s.mailCount(), mails);  // the registration's code still stands
    // The registering client itself is told to wait, as the program expects.
    CHECK_EQ(s.call("POST", "auth/resend", Json{{"email", "new@example.com"}}).status, 429);
}

TEST_CASE("framing: conflicting or malformed Content-Length answers 400 and closes") {
    TestServer s;
    const std::string body = R"({"email":"a@example.com","password":"x"})";
    // Each row gives the header lines that frame the same body. That body is plain JSON
    // throughout, so the chunked rows carry no chunk sizes either.
    const std::vector<std::pair<const char*, std::vector<std::string>>> rows = {
        {"two lengths", {"Content-Length: 5", "Content-Length: 41"}},
        {"two equal lengths", {"Content-Length: 41", "Content-Length: 41"}},
        {"not a number", {"Content-Length: abc"}},
        {"signed", {"Content-Length: +41"}},
        {"length and chunked", {"Content-Length: 41", "Transfer-Encoding: chunked"}},
        {"chunked", {"Transfer-Encoding: chunked"}},
    };
    for (const auto& [name, headers] : rows) {
        auto r = rawExchange(s.port(), head("POST", "auth/login", headers) + body);
        // Closing matters as much as the 400. When the length is in doubt, the server cannot tell
        // where the request ends, and on an open connection leftover body bytes could be read as
        // the next request.
        if (r.status() != 400 || !r.closed)
            report(
                __FILE__, __LINE__,
                std::string(name) + ": " + std::to_string(r.status()) + (r.closed ? "" : " open"));
    }
}

TEST_CASE("body: the token and the route's limit are checked before a byte of body") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // A whole header line, since head() copies its entries as they are.
    const std::string bearer = "Authorization: Bearer " + a.token;
    // The 401 rows declare a body but bring no valid token. The 413 rows carry a good token where
    // the route needs one, so that the length alone is at fault; sign-in takes none.
    struct Row {
        const char* name;
        std::string request;
        int status;
    };
    // Only the headers are sent: an answer proves the body was never waited for.
    const std::vector<Row> rows = {
        {"sync without a token", head("POST", "sync", {"Content-Length: 66060288"}), 401},
        {"sync with a wrong token",
         head("POST", "sync", {"Authorization: Bearer nope", "Content-Length: 66060288"}), 401},
        {"upload without a token", head("POST", "attachments", {"Content-Length: 10000000"}), 401},
        {"sync beyond its limit", head("POST", "sync", {bearer, "Content-Length: 200000000"}), 413},
        {"sign-in of megabytes", head("POST", "auth/login", {"Content-Length: 8000000"}), 413},
        {"profile of megabytes", head("PUT", "me", {bearer, "Content-Length: 8000000"}), 413},
    };
    for (const auto& row : rows) {
        // No body follows the headers. A server waiting for it would stay silent for the
        // three-second default, and the status would come out as 0 instead of the expected one.
        auto r = rawExchange(s.port(), row.request);
        if (r.status() != row.status)
            report(__FILE__, __LINE__, std::string(row.name) + ": " + r.text.substr(0, 60));
    }
}

TEST_CASE("sync: a push larger than one chunk is stored whole and pulled exactly once") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    auto b = s.account("b@example.com", "09120000002");
    // Two full chunks and a partial one of 17, so a row lost or repeated at a chunk boundary, or a
    // dropped remainder, changes the count at the end.
    const int n = 2 * static_cast<int>(zs::SyncService::kChunk) + 17;
    Json tasks = Json::array();
    for (int i = 0; i < n; ++i) tasks.push_back(wire(uuidN(i), Json{{"title", "t"}}, 1000 + i));
    auto r = s.call("POST", "sync", Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", tasks}}}},
                    a.token);
    REQUIRE(r.status == 200);
    CHECK(r["pull"].empty());  // nothing of its own echoed back
    // Another device pulls them all, page by page, each once.
    std::set<std::string> seen;
    int64_t cursor = 0;
    // Ten passes are a ceiling that keeps a cursor that never advances from looping for ever; the
    // has_more flag normally ends the loop.
    for (int pass = 0; pass < 10; ++pass) {
        auto p = s.call("POST", "sync", Json{{"last_pulled_ms", cursor}}, a.token);
        REQUIRE(p.status == 200);
        const Json pulled = p["pull"].value("tasks", Json::array());
        for (const auto& t : pulled) CHECK(seen.insert(t["uuid"]).second);
        // The cursor of one page is the starting point of the next request, so it is stored before
        // the exit test.
        cursor = p["next_cursor_ms"].get<int64_t>();
        if (!p["has_more"].get<bool>()) break;
    }
    CHECK_EQ(seen.size(), static_cast<size_t>(n));
    // The other account pulls from the very beginning and must still get nothing, which shows that
    // pulls are kept apart by account.
    CHECK(s.call("POST", "sync", Json{{"last_pulled_ms", 0}}, b.token)["pull"].empty());
}

TEST_CASE("uploads: allow-list, the stored type from it, downloads that never render") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // The bytes are the same HTML in every upload; only the file name and the declared type vary.
    // Any difference in the outcome therefore comes from those two and not from the content.
    auto upload = [&](int n, const std::string& name, const std::string& declared) {
        return s.upload("attachments",
                        {{"uuid", uuidN(n), "", ""},
                         {"owner_uuid", uuidN(999), "", ""},
                         {"file", "<html><script>alert(1)</script></html>", name, declared}},
                        a.token);
    };
    struct Row {
        const char* name;
        const char* declared;
        int status;
        const char* mime;
    };
    // The accepted rows declare a type that does not fit the name, and the type stored must follow
    // the extension: notes.txt sent as text/html is kept as text/plain. photo.JPG shows that the
    // case of the extension does not matter.
    const std::vector<Row> rows = {
        {"page.html", "text/html", 422, ""},
        {"logo.svg", "image/svg+xml", 422, ""},
        {"report.docm", "application/vnd.ms-word.document.macroEnabled.12", 422, ""},
        {"tool.py", "text/x-python", 422, ""},
        {"noext", "text/plain", 422, ""},
        {"notes.txt", "text/html", 201, "text/plain"},
        {"scan.pdf", "text/html", 201, "application/pdf"},
        {"photo.JPG", "application/x-anything", 201, "image/jpeg"},
        {"data.bin", "text/html", 201, "application/octet-stream"},
    };
    int n = 0;
    for (const auto& row : rows) {
        // Raised for refused rows too, so every upload has its own uuid, and the download below
        // asks for the one just sent.
        auto r = upload(++n, row.name, row.declared);
        if (r.status != row.status)
            report(__FILE__, __LINE__, std::string(row.name) + ": " + std::to_string(r.status));
        // A refused upload has no attachment to fetch, so only its message is checked.
        if (row.status != 201) {
            CHECK_EQ(r.message(), std::string("file_type_not_allowed"));
            continue;
        }
        CHECK_EQ(r["attachment"]["mime"], Json(row.mime));
        auto d =
            s.client()->Get(("/api/v1/attachments/" + uuidN(n)).c_str(), TestServer::auth(a.token));
        REQUIRE(d);
        CHECK_EQ(d->get_header_value("Content-Type"), std::string(row.mime));
        // rfind with position 0 matches only at the start, so the header must begin with
        // "attachment;" and tell the browser to save the file instead of showing it.
        CHECK(d->get_header_value("Content-Disposition").rfind("attachment;", 0) == 0);
        CHECK_EQ(d->get_header_value("X-Content-Type-Options"), std::string("nosniff"));
        CHECK(d->get_header_value("Content-Security-Policy").find("default-src 'none'") !=
              std::string::npos);
    }
}

TEST_CASE("files: the folder store keeps a key's bytes until a placed write replaces them") {
    const auto dir = tempDir("filestore");
    zs::FolderFileStore files(dir);
    const std::string key = zs::attachmentKey(7, uuidN(1));
    CHECK_EQ(key, "users/7/attachments/" + uuidN(1));
    CHECK(!files.exists(key));
    CHECK(!files.get(key).has_value());

    // The length is explicit because the text holds a zero byte: 5 + 1 + 5 = 11. Built without it,
    // the string would stop at "first", and the test could not notice a store that cuts at zero
    // bytes.
    files.put(key, std::string("first\0bytes", 11));
    CHECK(files.exists(key));
    CHECK_EQ(*files.get(key), std::string("first\0bytes", 11));

    // Staged bytes are nobody's until placed; a discarded stage leaves the old bytes and no file.
    const std::string staged = files.stage(key, "second");
    CHECK_EQ(*files.get(key), std::string("first\0bytes", 11));
    CHECK(staged.find(zs::kTempMark) != std::string::npos);
    files.discard(staged);
    // stage() returns a path relative to the store's folder, so it has to be joined to `dir` to
    // look on the disk.
    CHECK(!fs::exists(fs::path(dir) / staged));
    CHECK_EQ(*files.get(key), std::string("first\0bytes", 11));
    // place() takes the staged name first and the key second, and it is this step that makes the
    // new bytes readable under the key.
    files.place(files.stage(key, "second"), key);
    CHECK_EQ(*files.get(key), std::string("second"));

    // Listing by age: only files last written long enough ago, staged ones included.
    const std::string ticket = zs::ticketFileKey(7, "abc");
    files.put(ticket, "img");
    // Staged and never placed, like the remains of an interrupted request, so that the listing has
    // such a file to find.
    const std::string pending = files.stage(zs::ticketFileKey(7, "def"), "img");
    // The placed file and the staged one are dated two hours back, while the ticket file keeps its
    // fresh time. With a limit of one hour, the first two are expected and the ticket is not.
    fs::last_write_time(fs::path(dir) / key,
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::last_write_time(fs::path(dir) / pending,
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    auto old = files.listOlderThan("users/7", std::chrono::hours(1));
    // Both lists are sorted because the order of the listing is not part of what is tested.
    std::sort(old.begin(), old.end());
    std::vector<std::string> expected{key, pending};
    std::sort(expected.begin(), expected.end());
    CHECK(old == expected);
    // An age of zero lets every file through: the attachment, the ticket image and the staged file
    // make three.
    CHECK_EQ(files.listOlderThan("users", std::chrono::seconds(0)).size(), 3u);
    CHECK(files.listOlderThan("users/8", std::chrono::seconds(0)).empty());

    files.remove(ticket);
    CHECK(!files.exists(ticket));
    files.remove(ticket);  // again: nothing to do, no failure
    CHECK(files.removeAll(zs::accountFilesPrefix(7)));
    CHECK(!fs::exists(fs::path(dir) / "users/7"));
    CHECK(files.listOlderThan("users", std::chrono::seconds(0)).empty());

    // A key never reaches outside the folder.
    auto throws = [](auto&& f) {
        try {
            f();
        } catch (const std::invalid_argument&) {
            return true;
        }
        return false;
    };
    // The keys try an absolute path, parent steps at the start and in the middle, and a "." step.
    // "users/7/./a" would stay inside the folder and is refused all the same, so the rule is about
    // the form of a key and not only about where it leads.
    for (const std::string bad : {"", "/etc/passwd", "users/../../x", "users/7/./a", "../x"}) {
        CHECK(throws([&] { files.put(bad, "x"); }));
        CHECK(throws([&] { files.get(bad); }));
        // Unlike put() and get(), removeAll() reports a bad prefix by returning false, so callers
        // have to look at the result.
        CHECK(!files.removeAll(bad));
    }
    // With an error_code, remove_all reports a failure instead of throwing, so cleaning up cannot
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST_CASE("files: a start removes temporary files, files no row names and deleted accounts'") {
    const auto dir = tempDir("orphans");
    zs::ServerConfig config;
    config.dataDir = dir + "/data";
    config.fastHashes = true;
    zs::Clock clock;
    zs::Mailer mailer(dir + "/outbox.jsonl", false);
    TestDatabase db(dir);
    const auto opened = zs::openStorage(db.uri());
    // A reference into `opened`, which must therefore outlive every use of `storage`, the server's
    // included.
    zs::Storage& storage = *opened;
    zs::User u;
    u.email = "a@example.com";
    u.mobile = "09120000001";
    u.passwordHash = "x";
    // The attachment row needs the id that insertUser returns, so the user comes first; one
    // transaction commits both.
    storage.transaction([&] {
        u.id = storage.insertUser(u);
        storage.putAttachment({u.id, uuidN(1), uuidN(9), "a.pdf", "application/pdf", 3, 0});
    });
    const fs::path mine = fs::path(zs::dataPath(config, u.id)) / "attachments";
    // Only one user was inserted, so the next id belongs to no account and its folder stands for a
    // deleted one.
    const fs::path gone = fs::path(zs::dataPath(config, u.id + 1)) / "attachments";
    fs::create_directories(mine);
    fs::create_directories(gone);
    // Four old files, one for each case: named by a row, named by none, temporary, and in the
    // folder without an account. Only the first may survive. They are dated two hours back so that
    // their age does not protect them.
    for (const auto& p :
         {mine / uuidN(1), mine / uuidN(2), mine / (uuidN(3) + ".tmp-abc"), gone / uuidN(1)}) {
        std::ofstream(p) << "pdf";
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    // Written a moment ago: another process's request may still commit the row naming it.
    std::ofstream(mine / (uuidN(4) + ".tmp-def")) << "pdf";
    std::ofstream(mine / uuidN(5)) << "pdf";
    { zs::ApiServer server(storage, config, clock, mailer); }
    // The server above was only built and destroyed, never bound or started, so the clean-up needs
    // no request and is finished once that block ends.
    CHECK(fs::exists(mine / uuidN(1)));
    CHECK(!fs::exists(mine / uuidN(2)));
    CHECK(!fs::exists(mine / (uuidN(3) + ".tmp-abc")));
    CHECK(fs::exists(mine / (uuidN(4) + ".tmp-def")));
    CHECK(fs::exists(mine / uuidN(5)));
    // parent_path() is the account's own folder, so the whole of it has to go and not just its
    // attachments.
    CHECK(!fs::exists(gone.parent_path()));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST_CASE("disk full: 507 on the writing routes, nothing half-written left") {
    const auto dir = tempDir("full");
    // Mounting needs privileges that an ordinary test run may lack, so a failure skips the case
    // instead of failing it.
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") != 0) {
        std::cerr << "SKIP disk full: cannot mount a small file system here\n";
        return;
    }
    {
        // Everything with files on the small disk lives in this inner block. They have to be
        // closed before the umount after it, which fails while a file there is still open.
        zs::ServerConfig config;
        config.dataDir = dir + "/data";
        config.fastHashes = true;
        config.local = true;
        zs::Clock clock;
        zs::Mailer mailer(dir + "/outbox.jsonl", false);
        // The database lies on the same small disk as the data folder, so filling the disk hits
        // rows and uploaded files alike.
        zs::SqliteStorage storage(dir + "/db.sqlite");
        zs::ApiServer server(storage, config, clock, mailer);
        // Port 0 lets the system pick a free one, and bind() returns the port to connect to.
        const int port = server.bind("127.0.0.1", 0);
        // listen() blocks until the server is stopped, so it gets its own thread, and the loop
        // after it waits until requests can be served.
        std::thread t([&] { server.listen(); });
        while (!server.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        httplib::Client c("127.0.0.1", port);
        auto post = [&](const std::string& path, const Json& body, const std::string& token = "") {
            return TestServer::toReply(c.Post(("/api/v1/" + path).c_str(), TestServer::auth(token),
                                              body.dump(), "application/json"));
        };
        zs::User u;
        u.email = "a@example.com";
        u.mobile = "09120000001";
        u.passwordHash = zs::crypto::hashPassword("password1", true);
        u.verified = true;
        storage.transaction([&] { u.id = storage.insertUser(u); });
        // Signing in has to come before the disk is filled: the same request is expected to answer
        // 507 afterwards, and the later calls need this token.
        const auto token =
            post("auth/login", Json{{"email", u.email}, {"password", "password1"}})["token"];
        REQUIRE(token.is_string());
        // Fill the disk.
        {
            // Writes 64 KiB blocks until one fails; at most 64 of them fit into 4 MiB. The stream
            // closes at the end of the block, but the file stays and keeps the disk full.
            std::ofstream filler(dir + "/filler", std::ios::binary);
            const std::string block(64 * 1024, 'x');
            while (filler.write(block.data(), block.size())) {
            }
        }
        // 200 titles of 2000 characters make 400,000 bytes, which the database would need new room
        // for.
        Json tasks = Json::array();
        for (int i = 0; i < 200; ++i)
            tasks.push_back(wire(uuidN(i), Json{{"title", std::string(2000, 't')}}, 1000 + i));
        auto r = post("sync", Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", tasks}}}}, token);
        CHECK_EQ(r.status, 507);
        CHECK_EQ(r.message(), std::string("server_storage_full"));
        CHECK_EQ(post("auth/login", Json{{"email", u.email}, {"password", "password1"}}).status,
                 507);
        auto up = TestServer::toReply(c.Post(
            "/api/v1/attachments", TestServer::auth(token),
            httplib::MultipartFormDataItems{{"uuid", uuidN(1), "", ""},
                                            {"owner_uuid", uuidN(2), "", ""},
                                            {"file", std::string(512 * 1024, 'p'), "a.pdf", ""}}));
        CHECK_EQ(up.status, 507);
        auto ticket = TestServer::toReply(
            c.Post("/api/v1/tickets", TestServer::auth(token),
                   httplib::MultipartFormDataItems{
                       {"subject", "s", "", ""},
                       {"body", "b", "", ""},
                       {"images[0]", std::string(512 * 1024, 'i'), "a.png", ""}}));
        CHECK_EQ(ticket.status, 507);
        // Room again: no temporary file was left, and no ticket without its message.
        fs::remove(dir + "/filler");
        size_t temps = 0;
        // Each comparison adds 0 or 1, so `temps` is the number of temporary files in the whole
        // data tree.
        for (const auto& f : fs::recursive_directory_iterator(dir + "/data"))
            temps += f.path().filename().string().find(".tmp-") != std::string::npos;
        CHECK_EQ(temps, size_t(0));
        auto list = TestServer::toReply(c.Get("/api/v1/tickets", TestServer::auth(token)));
        CHECK_EQ(list["tickets"].size(), size_t(0));
        // stop() makes listen() return, and only then can the join finish. Both come before the
        // block ends, because the thread uses `server` and a thread still joinable when destroyed
        // ends the program.
        server.stop();
        t.join();
    }
    ::umount(dir.c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST_CASE("tokens: ninety days unused end a token, use renews it; the admin lists and revokes") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    const int64_t day = 24 * 3600 * 1000LL;
    // Two steps of 60 days make 120, more than the ninety allowed. The second 200 is thus possible
    // only if the request between them renewed the token.
    s.clock().advance(60 * day);
    CHECK_EQ(s.call("GET", "me", nullptr, a.token).status, 200);  // renewed
    s.clock().advance(60 * day);
    CHECK_EQ(s.call("GET", "me", nullptr, a.token).status, 200);
    // 91 days since the last use, one past the limit, so the earlier renewals no longer help.
    s.clock().advance(91 * day);
    CHECK_EQ(s.call("GET", "me", nullptr, a.token).message(), std::string("unauthenticated"));

    // The first token has just ended, so two new ones are made: one to revoke by its id and one to
    // show that the others are left alone.
    auto second = s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}});
    auto third = s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}});
    const std::string keep = second["token"], drop = third["token"];
    const auto db = s.db();
    // The listing names each token by the start of its hash, never the token itself.
    std::ostringstream listed;
    // Catches what runAdmin prints by lending std::cout another buffer. The old one is put back
    // right after the call, because std::cout must not point into `listed` once that is destroyed,
    // and later output belongs on the console.
    auto* old = std::cout.rdbuf(listed.rdbuf());
    const int rc = zs::runAdmin({"--db", db, "tokens", "--email", a.email});
    std::cout.rdbuf(old);
    CHECK_EQ(rc, 0);
    // The same 12 characters of the hash serve below as the id to revoke, so what the listing
    // shows is enough to act on.
    CHECK(listed.str().find(zs::crypto::sha256Hex(drop).substr(0, 12)) != std::string::npos);
    CHECK(listed.str().find(drop) == std::string::npos);
    CHECK_EQ(zs::runAdmin({"--db", db, "revoke-token", "--email", a.email, "--id",
                           zs::crypto::sha256Hex(drop).substr(0, 12)}),
             0);
    // The running server must refuse the token at once, although it was revoked through the
    // database and not through a request. The other token still works until "all" ends it too.
    CHECK_EQ(s.call("GET", "me", nullptr, drop).status, 401);
    CHECK_EQ(s.call("GET", "me", nullptr, keep).status, 200);
    CHECK_EQ(zs::runAdmin({"--db", db, "revoke-token", "--email", a.email, "--id", "all"}), 0);
    CHECK_EQ(s.call("GET", "me", nullptr, keep).status, 401);
}

TEST_CASE("connections: silent, idle and slow clients are bounded and never starve a fresh one") {
    zs::ServerConfig config;
    config.connections.perAddress = 8;
    // Shorter than the loop further down, which lasts up to 3.5 seconds, so the time-out falls
    // inside it.
    config.connections.headerMs = 1500;
    TestServer s(config);
    // One address opens more than its share: the extra ones are turned away at once.
    std::vector<int> held;
    // Binds the socket to `from` before connecting, with port 0 so that the system picks one, and
    // records it in `held` for closing at the end. The sockets stay open until then, which is what
    // uses up an address's share.
    auto open = [&](const char* from) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(s.port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        held.push_back(fd);
        return fd;
    };
    for (int i = 0; i < 8; ++i) open("127.0.0.9");
    // The ninth connection from an address allowed eight. It sends nothing, so the 503 read below
    // comes without a request.
    const int extra = open("127.0.0.9");
    timeval tv{3, 0};
    ::setsockopt(extra, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Zeroed, and recv is given one byte less than its size, so the text always ends in a zero
    // byte when it is turned into a string.
    char buf[256] = {};
    CHECK(::recv(extra, buf, sizeof buf - 1, 0) > 0);
    CHECK(std::string(buf).find(" 503 ") != std::string::npos);
    // A slowloris connection is closed once its headers take longer than the header time-out.
    const int slow = open("127.0.0.10");
    ::setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::send(slow, "GET /api/v1/app/meta HTTP/1.1\r\nX-A: ", 36, MSG_NOSIGNAL);
    const auto started = std::chrono::steady_clock::now();
    bool closed = false;
    for (int i = 0; i < 5 && !closed; ++i) {
        ::send(slow, "a", 1, MSG_NOSIGNAL);
        // MSG_DONTWAIT returns at once: -1 while nothing has come and 0 once the server has
        // closed. The looks fall at about 0, 700, 1400 and 2100 ms, so a limit of 1500 ms is
        // noticed at the fourth, although a header byte was sent each time.
        closed = ::recv(slow, buf, sizeof buf, MSG_DONTWAIT) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    CHECK(closed);
    // Five passes of 700 ms take about 3.5 seconds, so four leave a little room for a slow
    // machine.
    CHECK(std::chrono::steady_clock::now() - started < std::chrono::seconds(4));
    for (int fd : held) ::close(fd);
}

TEST_CASE("load: tens of devices with slow clients among them, a fresh request never waits 1 s") {
    TestServer s;
    // Ten accounts are made for the 30 devices, so three devices push and pull on each account at
    // the same time.
    constexpr int kDevices = 30, kSlow = 100, kRounds = 8;
    std::vector<Account> accounts;
    for (int i = 0; i < kDevices / 3; ++i)
        accounts.push_back(s.account("d" + std::to_string(i) + "@example.com",
                                     "091200000" + std::to_string(10 + i)));
    // Slow and silent clients from many addresses: half drip a header byte now and then.
    std::vector<int> slow;
    for (int i = 0; i < kSlow; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // Puts `i` into the low bits of a loopback address, so each of the 100 sockets has its own
        // and a limit per address does not turn them away.
        local.sin_addr.s_addr = htonl(0x7f000000u | static_cast<uint32_t>(0x010000 + i));
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(s.port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) slow.push_back(fd);
    }
    // Set by the main thread and read by the dripping one, hence atomic.
    std::atomic<bool> done{false};
    std::thread drip([&] {
        const std::string head = "POST /api/v1/sync HTTP/1.1\r\nHost: x\r\n";
        // Sends the head one byte per round: 37 bytes at 300 ms take about 11 seconds, and then it
        // starts over. The blank line that would end the headers never comes, so the request stays
        // unfinished.
        for (size_t k = 0; !done; ++k) {
            // Steps by two, so every second connection drips and the others stay silent.
            for (size_t i = 0; i < slow.size(); i += 2)
                ::send(slow[i], head.data() + k % head.size(), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // The devices push and pull; a prober meanwhile times a fresh connection's request.
    std::atomic<int> failures{0};
    std::vector<std::thread> devices;
    for (int d = 0; d < kDevices; ++d)
        devices.emplace_back([&, d] {
            // The remainder spreads the devices over the accounts: devices 0, 10 and 20 share the
            // first one.
            const auto& acc = accounts[static_cast<size_t>(d) % accounts.size()];
            // Each device from its own address, as on the internet.
            auto c = s.client();
            c->set_interface(("127.0.1." + std::to_string(d + 1)).c_str());
            int64_t cursor = 0;
            for (int r = 0; r < kRounds; ++r) {
                Json tasks = Json::array();
                // The number is unique across devices and rounds: device 2, round 3, task 5 gives
                // 2000 + 60 + 5 = 2065. A device uses at most 7 × 20 + 19 = 159 above its base,
                // well below the next device's 1000.
                for (int i = 0; i < 20; ++i)
                    tasks.push_back(
                        wire(uuidN(d * 1000 + r * 20 + i), Json{{"title", "t"}}, 1000 + r));
                const Json body{{"last_pulled_ms", cursor}, {"changes", {{"tasks", tasks}}}};
                auto reply = TestServer::toReply(c->Post(
                    "/api/v1/sync", TestServer::auth(acc.token), body.dump(), "application/json"));
                // A failure is counted here and checked on the main thread after the join. The
                // cursor keeps its old value, so the next round asks again from the same point.
                if (reply.status != 200) {
                    std::cerr << "device " << d << ": " << reply.status << " " << reply.raw << "\n";
                    ++failures;
                    continue;
                }
                cursor = reply["next_cursor_ms"].get<int64_t>();
            }
        });
    double worst = 0;
    for (int i = 0; i < 20; ++i) {
        // Started before the client exists, so the time covers the new connection and any wait in
        // the server's queue, not only the answer.
        const auto t0 = std::chrono::steady_clock::now();
        auto c = s.client();
        auto r = c->Get("/api/v1/app/meta");
        worst = std::max(
            worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        CHECK(r && r->status == 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The order matters: the slow clients keep dripping until the last device is done, and the
    // dripping thread is joined before its sockets are closed, since it would otherwise send on
    // closed descriptors.
    for (auto& t : devices) t.join();
    done = true;
    drip.join();
    for (int fd : slow) ::close(fd);
    CHECK_EQ(failures.load(), 0);
    // Starvation, not speed: a queued request waits for a whole slow client (seconds).
    if (worst >= 1.0)
        report(__FILE__, __LINE__, "a fresh request waited " + std::to_string(worst) + " s");
    std::cerr << "load: worst fresh request " << worst << " s\n";
}

int main(int argc, char** argv) {
    return runAll(argc, argv);
}
