// The server probed as a stranger on the open internet would: code and password guessing,
// spoofed and forwarded addresses, enumeration, request framing, uploads, token lifetime and a
// full disk.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "admin.h"
#include "harness.h"

using namespace zt;
namespace fs = std::filesystem;

namespace {

// A client whose connections leave from another loopback address.
struct From {
    std::unique_ptr<httplib::Client> client;
    From(const TestServer& s, const std::string& address) : client(s.client()) {
        client->set_interface(address.c_str());
    }
    Reply post(const std::string& path, const Json& body, const httplib::Headers& extra = {}) {
        auto h = TestServer::auth("");
        for (const auto& e : extra) h.insert(e);
        return TestServer::toReply(
            client->Post(("/api/v1/" + path).c_str(), h, body.dump(), "application/json"));
    }
};

// Wrong codes for `email`'s reset until it holds `count` of them (fresh codes as needed).
void spendResetCodes(TestServer& s, const std::string& email, int count,
                     const httplib::Headers& via = {}, From* from = nullptr) {
    int spent = 0;
    while (spent < count) {
        s.clock().advance(zs::limits::kResendWindowMs);
        CHECK_EQ(s.call("POST", "auth/forgot", Json{{"email", email}}).status, 200);
        const auto code = s.lastCode(email, "reset");
        const std::string bad = code == "111111" ? "222222" : "111111";
        for (int i = 0; i < zs::limits::kCodeAttempts && spent < count; ++i, ++spent) {
            const Json body{{"email", email}, {"code", bad}, {"password", "new-password-1"}};
            auto r =
                from ? from->post("auth/reset", body, via) : s.call("POST", "auth/reset", body);
            CHECK_EQ(r.message(), std::string("invalid_code"));
        }
    }
}

Reply resetWithRightCode(TestServer& s, const std::string& email, From* from = nullptr,
                         const httplib::Headers& via = {}) {
    s.clock().advance(zs::limits::kResendWindowMs);
    s.call("POST", "auth/forgot", Json{{"email", email}});
    const Json body{
        {"email", email}, {"code", s.lastCode(email, "reset")}, {"password", "new-password-1"}};
    return from ? from->post("auth/reset", body, via) : s.call("POST", "auth/reset", body);
}

}  // namespace

TEST_CASE("codes: twenty wrong codes a day per account, then every code refused until tomorrow") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    spendResetCodes(s, a.email, zs::limits::kAccountCodeFailuresPerDay);
    // The right code of a fresh mail gets the answer of a wrong one.
    const auto refused = resetWithRightCode(s, a.email);
    CHECK_EQ(refused.status, 422);
    CHECK_EQ(refused.message(), std::string("invalid_code"));
    // The owner still signs in with the password.
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}}).status,
        200);
    s.clock().advance(24 * 3600 * 1000LL);
    CHECK_EQ(resetWithRightCode(s, a.email).status, 200);
}

TEST_CASE("codes: one client address runs out of wrong codes across accounts") {
    zs::ServerConfig config;
    config.trustedProxies = {"127.0.0.1"};
    TestServer s(config);
    std::vector<Account> accounts;
    for (int i = 0; i < 4; ++i)
        accounts.push_back(
            s.account("u" + std::to_string(i) + "@example.com", "0912000000" + std::to_string(i)));
    From proxy(s, "127.0.0.1");
    const httplib::Headers attacker{{"X-Forwarded-For", "198.51.100.7"}};
    int left = zs::limits::kAddressCodeFailuresPerDay;
    for (int i = 0; left > 0; ++i) {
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
        TestServer s;
        auto a = s.account("a@example.com", "09120000001");
        From stranger(s, "127.0.0.2");
        const Json wrong{{"email", a.email}, {"password", "wrong-pass"}};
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
        config.accountSlowDownMs = 1;
        TestServer s(config);
        auto a = s.account("a@example.com", "09120000001");
        From proxy(s, "127.0.0.1");
        const Json wrong{{"email", a.email}, {"password", "wrong-pass"}};
        for (int ip = 0; ip < 30; ++ip)
            for (int i = 0; i < 10; ++i)
                proxy.post("auth/login", wrong,
                           {{"X-Forwarded-For", "192.0.2." + std::to_string(ip)}});
        CHECK_EQ(proxy.post("auth/login", wrong, {{"X-Forwarded-For", "192.0.2.3"}}).status, 429);
        const Json right{{"email", a.email}, {"password", a.password}};
        CHECK_EQ(proxy.post("auth/login", right, {{"X-Forwarded-For", "203.0.113.5"}}).status, 200);
        // A forged hop in front of the real one changes nothing: the proxy's own entry counts.
        CHECK_EQ(
            proxy.post("auth/login", right, {{"X-Forwarded-For", "203.0.113.5, 192.0.2.3"}}).status,
            429);
    }
}

TEST_CASE("enumeration: resend answers a fresh registration like an unknown address") {
    TestServer s;
    s.registerUser("new@example.com", "09120000001");
    const int mails = s.mailCount();
    const auto known = s.call("POST", "auth/resend", Json{{"email", "new@example.com"}});
    const auto unknown = s.call("POST", "auth/resend", Json{{"email", "ghost@example.com"}});
    CHECK_EQ(known.status, unknown.status);
    CHECK_EQ(known.raw, unknown.raw);
    CHECK_EQ(s.mailCount(), mails);  // the registration's code still stands
}

int main(int argc, char** argv) {
    return runAll(argc, argv);
}
