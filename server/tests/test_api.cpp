// HTTP-level tests of every route against an in-process server on 127.0.0.1.
#include <mutex>
#include <set>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "admin.h"
#include "harness.h"
#include "mailer.h"
#include "validation.h"

using namespace zt;

namespace {

// Guards logLines, which the log sink fills from whichever thread logs while a test may be reading
// it.
std::mutex logMutex;
std::vector<std::string> logLines;

// Runs the admin command inside the test process on the same database as the running server, so
// the next request sees its effect. Returns the command's exit code: the tests expect 0 for
// success and 2 for a bad value.
int admin(const TestServer& s, std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", s.db()});
    return zs::runAdmin(args);
}

// Without changes the key is left out and the request only pulls. Cursor 0 asks for everything
// from the start.
Json syncBody(int64_t cursor, const Json& changes = nullptr) {
    Json b{{"last_pulled_ms", cursor}};
    if (!changes.is_null()) b["changes"] = changes;
    return b;
}

// All records of the pull answer, in the order they came, as (collection, record).
std::vector<std::pair<std::string, Json>> pulled(const Reply& r) {
    std::vector<std::pair<std::string, Json>> out;
    // An error answer gives an empty list as well, so a test that expects no records should look
    // at the status too when that matters.
    if (!r.json.is_object() || !r.json["pull"].is_object()) return out;
    for (auto& [name, list] : r.json["pull"].items())
        for (auto& rec : list) out.emplace_back(name, rec);
    return out;
}

std::string bytesOf(size_t n, char c = 'x') {
    return std::string(n, c);
}

// A throw-away self-signed certificate for 127.0.0.1, written as PEM files into `dir`.
bool writeSelfSigned(const std::string& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) return false;
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity starts a minute in the past, so a certificate used right away is already valid, and
    // ends after an hour.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // The name belongs to the certificate: entries added here change it directly, and it is not
    // freed separately. Using it as the issuer too is what makes the certificate self-signed.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // Signing comes after every field is set, because the signature covers them. X509_sign returns
    // the signature's length, or 0 on failure.
    bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
    FILE* c = std::fopen((dir + "/cert.pem").c_str(), "w");
    FILE* k = std::fopen((dir + "/key.pem").c_str(), "w");
    // Stops at the first failure, while both files are still closed below if they were opened. The
    // null cipher writes the key unencrypted, so the server needs no passphrase.
    ok = ok && c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace

TEST_CASE("tls: with a certificate the server speaks HTTPS only") {
    // The certificate must exist before the server starts, so it gets a folder of its own instead
    // of the one TestServer makes.
    const auto dir = tempDir("tls");
    REQUIRE(writeSelfSigned(dir));
    zs::ServerConfig config;
    config.tlsCert = dir + "/cert.pem";
    config.tlsKey = dir + "/key.pem";
    TestServer s(config);
    httplib::SSLClient tls("127.0.0.1", s.port());
    tls.enable_server_certificate_verification(false);  // self-signed for the test
    tls.set_connection_timeout(5);
    auto r = TestServer::toReply(tls.Get("/api/v1/app/meta"));
    CHECK_EQ(r.status, 200);
    CHECK(r.json.is_object());
    CHECK_EQ(s.call("GET", "app/meta").status, 0);  // plain HTTP gets no answer
    // A key without its certificate is refused at start, not served in the clear.
    zs::ServerConfig half;
    // Only the key is set. The refusal has to come out of the TestServer constructor as an
    // exception; if the server did start, it would be stopped again at the end of the try block
    // and refused would stay false.
    half.tlsKey = dir + "/key.pem";
    bool refused = false;
    try {
        TestServer broken(half);
    } catch (const std::exception&) {
        refused = true;
    }
    CHECK(refused);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_CASE("register: validation names the field") {
    TestServer s;
    // Provides the email and mobile that the two "taken" rows collide with.
    s.account("taken@example.com", "09120000001");
    struct Row {
        const char* what;
        // Fields to overwrite in an otherwise valid body, so each row breaks one thing and the
        // error can only come from that field.
        Json patch;
        const char* field;
        const char* contains;
    };
    const std::vector<Row> rows = {
        {"missing first name", {{"first_name", ""}}, "first_name", "required"},
        {"missing last name", {{"last_name", nullptr}}, "last_name", "required"},
        {"short mobile", {{"mobile", "0912123"}}, "mobile", "valid"},
        {"landline", {{"mobile", "02188776655"}}, "mobile", "valid"},
        {"bad email", {{"email", "no-at-sign"}}, "email", "valid"},
        {"short password", {{"password", "1234567"}}, "password", "8"},
        {"password as number", {{"password", 12345678}}, "password", "text"},
        {"taken email", {{"email", "TAKEN@example.com"}}, "email", "taken"},
        {"taken mobile", {{"mobile", "+98 912 000 0001"}}, "mobile", "taken"},
    };
    for (const auto& row : rows) {
        Json body{{"first_name", "علی"},     {"last_name", "کریمی"},
                  {"mobile", "09121112233"}, {"email", "new@example.com"},
                  {"password", "password1"}, {"locale", "fa"}};
        // A null in the patch is sent as an explicit null; the key stays in the body.
        for (auto& [k, v] : row.patch.items()) body[k] = v;
        auto r = s.call("POST", "auth/register", body);
        CHECK_EQ(r.status, 422);
        CHECK_EQ(r.message(), std::string("validation_failed"));
        // The lines below index into errors, so the case stops here if it is not an object.
        REQUIRE(r.json["errors"].is_object());
        CHECK(r.json["errors"].contains(row.field));
        if (r.json["errors"].contains(row.field)) {
            const auto text = r.json["errors"][row.field][0].get<std::string>();
            // Only a fragment of the message is compared, which leaves its wording free. The row's
            // name goes into the report, since the line number is the same for all rows.
            if (text.find(row.contains) == std::string::npos)
                report(__FILE__, __LINE__, std::string(row.what) + ": " + text);
        }
    }
    // Persian digits and a +98 prefix are normalised, so the mobile is accepted.
    auto ok = s.call("POST", "auth/register",
                     Json{{"first_name", "علی"},
                          {"last_name", "کریمی"},
                          {"mobile", "۰۹۱۲۱۱۱۲۲۳۳"},
                          {"email", "new@example.com"},
                          {"password", "password1"},
                          {"locale", "en"}});
    CHECK_EQ(ok.status, 201);
    auto v = s.call(
        "POST", "auth/verify",
        Json{{"email", "new@example.com"}, {"code", s.lastCode("new@example.com", "verify")}});
    CHECK_EQ(v.status, 200);
    // The profile holds the folded ASCII form, not the Persian digits that were sent.
    CHECK_EQ(v["user"]["mobile"], Json("09121112233"));
    CHECK_EQ(v["user"]["locale"], Json("en"));
}

TEST_CASE("register: every way of writing an Iranian mobile normalises to 09…") {
    // "0098 912 345 6789" first loses its spaces, then the 0098 prefix, leaving 9123456789, and
    // then gains the leading zero. The expected value is the same in each row, so a new way of
    // writing needs only one more line.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"09123456789", "09123456789"},
        {"0098 912 345 6789", "09123456789"},
        {"+98 912 345 6789", "09123456789"},
        {"989123456789", "09123456789"},
        {"9123456789", "09123456789"},
        {"۰۰۹۸۹۱۲۳۴۵۶۷۸۹", "09123456789"},
        {"0912-345-6789", "09123456789"},
    };
    for (const auto& [given, expected] : rows) {
        const auto got = zs::validation::normaliseMobile(given);
        // Reports the input that went wrong, which a plain CHECK_EQ would not show.
        if (got != expected) report(__FILE__, __LINE__, given + " gave " + got);
        CHECK(zs::validation::isMobile(got));
    }
    TestServer s;
    // The same rule once more through the route, to show that registration applies it before it
    // validates.
    auto r = s.call("POST", "auth/register",
                    Json{{"first_name", "علی"}, {"last_name", "کریمی"}, {"mobile", "0098 912 000 0009"},
                         {"email", "intl@example.com"}, {"password", "password1"}, {"locale", "fa"}});
    CHECK_EQ(r.status, 201);
}

TEST_CASE("sign-in: verification, credentials and the profile map") {
    TestServer s;
    CHECK_EQ(s.registerUser("a@example.com", "09120000001").status, 201);
    // The password is right here, so the 403 comes from the unverified address alone.
    auto r =
        s.call("POST", "auth/login", Json{{"email", "a@example.com"}, {"password", "password1"}});
    CHECK_EQ(r.status, 403);
    CHECK_EQ(r.message(), std::string("email_not_verified"));
    r = s.call("POST", "auth/verify", Json{{"email", "a@example.com"}, {"code", "000000x"}});
    CHECK_EQ(r.message(), std::string("invalid_code"));
    // An address without an account gets the same invalid_code as a wrong code, so the answer does
    // not tell whether the account exists.
    r = s.call("POST", "auth/verify", Json{{"email", "nobody@example.com"}, {"code", "123456"}});
    CHECK_EQ(r.message(), std::string("invalid_code"));
    // The address is sent in other capitals than at registration and must still find the account.
    r = s.call("POST", "auth/verify",
               Json{{"email", "A@Example.com"}, {"code", s.lastCode("a@example.com", "verify")}});
    CHECK_EQ(r.status, 200);
    CHECK_EQ(r["token"].get<std::string>().size(), size_t(64));

    struct Row {
        const char* email;
        const char* password;
        int status;
        const char* message;
    };
    // A wrong password and an unknown address give the same answer. An empty address is a
    // validation error instead, and spaces around a good one are ignored.
    for (const auto& row :
         std::vector<Row>{{"a@example.com", "wrong-pass", 401, "invalid_credentials"},
                          {"b@example.com", "password1", 401, "invalid_credentials"},
                          {"", "password1", 422, "validation_failed"},
                          {" a@example.com ", "password1", 200, ""}}) {
        auto l =
            s.call("POST", "auth/login", Json{{"email", row.email}, {"password", row.password}});
        CHECK_EQ(l.status, row.status);
        if (row.status != 200) CHECK_EQ(l.message(), std::string(row.message));
    }
    auto login =
        s.call("POST", "auth/login", Json{{"email", "a@example.com"}, {"password", "password1"}});
    auto me = s.call("GET", "me", nullptr, login["token"]);
    CHECK_EQ(me.status, 200);
    std::vector<std::string> keys;
    // A named copy, because operator[] returns a temporary and items() refers to the object it was
    // called on.
    const Json user = me["user"];
    for (auto& [k, v] : user.items()) keys.push_back(k);
    // Json keeps insertion order, so this compares the order of the keys as well as their names. A
    // field added to the profile map has to be added here too.
    CHECK_EQ(keys,
             (std::vector<std::string>{"id", "first_name", "last_name", "mobile", "email", "locale",
                                       "job_title", "two_factor_enabled", "bank_holder_name",
                                       "bank_name", "bank_card_number", "bank_sheba"}));
    CHECK_EQ(me["user"]["first_name"], Json("سارا"));
}

TEST_CASE("codes: expire after ten minutes") {
    TestServer s;
    s.registerUser("a@example.com", "09120000001");
    s.registerUser("b@example.com", "09120000002");
    // Moves to 599 seconds, one second short of the limit. The second step lands on exactly 600
    // seconds, where the code must already be refused.
    s.clock().advance(10 * 60 * 1000 - 1000);
    auto ok =
        s.call("POST", "auth/verify",
               Json{{"email", "a@example.com"}, {"code", s.lastCode("a@example.com", "verify")}});
    CHECK_EQ(ok.status, 200);
    s.clock().advance(1000);
    // The first and only try of this code, so its age is the reason for the refusal.
    auto late =
        s.call("POST", "auth/verify",
               Json{{"email", "b@example.com"}, {"code", s.lastCode("b@example.com", "verify")}});
    CHECK_EQ(late.status, 422);
    CHECK_EQ(late.message(), std::string("invalid_code"));
}

TEST_CASE("codes: die after five wrong tries") {
    TestServer s;
    // Four wrong tries leave the real code usable; the fifth kills it. Each count has its own
    // account, so the tries do not add up.
    for (int wrong : {4, 5}) {
        const std::string email = "u" + std::to_string(wrong) + "@example.com";
        s.registerUser(email, "0912000000" + std::to_string(wrong));
        const auto code = s.lastCode(email, "verify");
        // The real code is random, so the wrong one is chosen to differ from it.
        const std::string bad = code == "111111" ? "222222" : "111111";
        for (int i = 0; i < wrong; ++i)
            CHECK_EQ(s.call("POST", "auth/verify", Json{{"email", email}, {"code", bad}}).message(),
                     std::string("invalid_code"));
        auto r = s.call("POST", "auth/verify", Json{{"email", email}, {"code", code}});
        CHECK_EQ(r.status, wrong < 5 ? 200 : 422);
    }
}

TEST_CASE("codes: resend refused within 90 seconds") {
    TestServer s;
    s.registerUser("a@example.com", "09120000001");
    const auto first = s.lastCode("a@example.com", "verify");
    // Registration already mailed a code, and that starts the window, so the first resend is
    // refused.
    auto r = s.call("POST", "auth/resend", Json{{"email", "a@example.com"}});
    CHECK_EQ(r.status, 429);
    CHECK_EQ(r.message(), std::string("too_many_requests"));
    CHECK_EQ(r.json.value("retry_after", int64_t(0)), 90);  // the window still to wait
    // At 89 seconds one is left, which retry_after must report; one more second reaches 90 and
    // opens the window.
    s.clock().advance(89 * 1000);
    r = s.call("POST", "auth/resend", Json{{"email", "a@example.com"}});
    CHECK_EQ(r.status, 429);
    CHECK_EQ(r.json.value("retry_after", int64_t(0)), 1);
    s.clock().advance(1000);
    // Taken just before the accepted resend, so exactly one more mail is expected after it.
    const int mails = s.mailCount();
    CHECK_EQ(s.call("POST", "auth/resend", Json{{"email", "a@example.com"}}).status, 200);
    CHECK_EQ(s.mailCount(), mails + 1);
    // Unknown addresses get the same answer and no mail.
    CHECK_EQ(s.call("POST", "auth/resend", Json{{"email", "ghost@example.com"}}).status, 200);
    CHECK_EQ(s.mailCount(), mails + 1);
    const auto second = s.lastCode("a@example.com", "verify");
    // Two random codes can be equal, and then the old one would rightly be accepted, so the check
    // is skipped in that case. The refused try counts against the new code but stays far below
    // five.
    if (first != second) {  // the replaced code is no longer accepted
        CHECK_EQ(
            s.call("POST", "auth/verify", Json{{"email", "a@example.com"}, {"code", first}}).status,
            422);
    }
    CHECK_EQ(
        s.call("POST", "auth/verify", Json{{"email", "a@example.com"}, {"code", second}}).status,
        200);
}

TEST_CASE("two-factor: switch, code on sign-in, verify") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // Changing the switch needs the account's password even with a valid token.
    auto r = s.call("POST", "me/two-factor", Json{{"enabled", true}, {"password", "nope-nope"}},
                    a.token);
    CHECK_EQ(r.status, 422);
    CHECK_EQ(r.message(), std::string("invalid_password"));
    // Only a JSON boolean is taken; the text "yes" is a validation error on that field.
    r = s.call("POST", "me/two-factor", Json{{"enabled", "yes"}, {"password", a.password}},
               a.token);
    CHECK_EQ(r.status, 422);
    CHECK(r.json["errors"].contains("enabled"));
    r = s.call("POST", "me/two-factor", Json{{"enabled", true}, {"password", a.password}}, a.token);
    CHECK_EQ(r.status, 200);
    CHECK_EQ(r["user"]["two_factor_enabled"], Json(true));

    const Json creds{{"email", a.email}, {"password", a.password}};
    // The right password is no longer enough. This call mails a code for the "login" purpose and
    // gives no token.
    r = s.call("POST", "auth/login", creds);
    CHECK_EQ(r.status, 403);
    CHECK_EQ(r.message(), std::string("two_factor_required"));
    // Counted after the first attempt, so the second one must add nothing.
    const int mails = s.mailCount();
    const auto code = s.lastCode(a.email, "login");
    REQUIRE(!code.empty());
    // A second attempt within the resend window keeps the mailed code.
    CHECK_EQ(s.call("POST", "auth/login", creds).message(), std::string("two_factor_required"));
    CHECK_EQ(s.mailCount(), mails);
    auto bad = creds;
    bad["code"] = code == "000000" ? "000001" : "000000";
    CHECK_EQ(s.call("POST", "auth/login/verify", bad).message(), std::string("invalid_code"));
    // The right code with a wrong password is refused and not used up, since the same code still
    // works below.
    auto wrongPw = Json{{"email", a.email}, {"password", "wrong-pass"}, {"code", code}};
    CHECK_EQ(s.call("POST", "auth/login/verify", wrongPw).message(),
             std::string("invalid_credentials"));
    auto good = creds;
    good["code"] = code;
    r = s.call("POST", "auth/login/verify", good);
    CHECK_EQ(r.status, 200);
    CHECK(r["token"].is_string());
    // The code is spent by the successful sign-in, so the same request fails the second time.
    CHECK_EQ(s.call("POST", "auth/login/verify", good).message(), std::string("invalid_code"));
}

TEST_CASE("sign-in: a stranger's failures never lock the owner out") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    const Json wrong{{"email", a.email}, {"password", "wrong-pass"}};
    const Json right{{"email", a.email}, {"password", a.password}};
    // The stranger comes from another client address on the loopback network.
    auto stranger = s.client();
    // Binds the socket to a second loopback address, so the server sees another client than the
    // one call() uses, which comes from 127.0.0.1.
    stranger->set_interface("127.0.0.2");
    auto strangerCall = [&](const Json& body) {
        return TestServer::toReply(stranger->Post("/api/v1/auth/login", TestServer::auth(""), body.dump(),
                                                  "application/json"));
    };
    // Far past the ten failures a client is allowed, so the delay is running whatever the later
    // answers were.
    for (int i = 0; i < 25; ++i) strangerCall(wrong);
    CHECK_EQ(strangerCall(right).status, 429);  // tries within the delay are refused unread
    // The owner signs in to the same account from another address, so failures are counted per
    // client and not per account alone.
    CHECK_EQ(s.call("POST", "auth/login", right).status, 200);
    // Past the limit the same client waits a delay that grows with each failure, not a
    // fixed wall: once it has passed, the right password is accepted.
    for (int i = 0; i < 10; ++i) CHECK_EQ(s.call("POST", "auth/login", wrong).status, 401);
    // Ten failures were allowed; the next try is refused even with the right password.
    CHECK_EQ(s.call("POST", "auth/login", right).status, 429);
    // After 30 seconds the first delay is over. The wrong password is checked again, hence 401,
    // and this failure makes the next delay 60 seconds.
    s.clock().advance(30 * 1000);
    CHECK_EQ(s.call("POST", "auth/login", wrong).status, 401);
    s.clock().advance(30 * 1000);
    // Only 30 of the 60 seconds have passed. The refused try does not lengthen the delay, as the
    // next 30 seconds are enough to get in.
    CHECK_EQ(s.call("POST", "auth/login", right).status, 429);  // the delay doubled
    s.clock().advance(30 * 1000);
    CHECK_EQ(s.call("POST", "auth/login", right).status, 200);
}

TEST_CASE("codes: known and unknown addresses get the same answers") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    auto b = s.account("b@example.com", "09120000002");
    // The disabled account is the third kind of address compared: enabled, disabled and unknown
    // must look alike.
    CHECK_EQ(admin(s, {"disable", "--email", b.email, "--reason", "پرداخت انجام نشده"}), 0);
    s.clock().advance(zs::limits::kResendWindowMs);  // past the window of the registration mails
    // auth/resend runs right after auth/forgot without moving the clock and still gets its 200, so
    // the two routes keep separate windows.
    for (const char* path : {"auth/forgot", "auth/resend"}) {
        for (const std::string& email : {a.email, b.email, std::string("ghost@example.com")}) {
            const auto first = s.call("POST", path, Json{{"email", email}});
            // The immediate repeat must be refused for the unknown address too; an endless row of
            // 200s would show that no account exists.
            const auto second = s.call("POST", path, Json{{"email", email}});
            if (first.status != 200 || second.status != 429)
                report(__FILE__, __LINE__, std::string(path) + " " + email + ": " +
                                               std::to_string(first.status) + ", " + std::to_string(second.status));
            // Compares the raw body, so an extra field for one kind of address would fail.
            CHECK_EQ(first.raw, std::string(R"({"message":"code_sent"})"));
            CHECK_EQ(second.message(), std::string("too_many_requests"));
        }
    }
}

TEST_CASE("reset: a disabled account's reason needs a valid code") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // The code is requested while the account is still enabled and is used after it has been
    // disabled.
    CHECK_EQ(s.call("POST", "auth/forgot", Json{{"email", a.email}}).status, 200);
    const auto code = s.lastCode(a.email, "reset");
    CHECK_EQ(admin(s, {"disable", "--email", a.email, "--reason", "پرداخت انجام نشده"}), 0);
    const std::string wrongCode = code == "999999" ? "999998" : "999999";
    // Neither the message nor any other part of the body may show the reason to someone without
    // the code.
    auto r = s.call("POST", "auth/reset", Json{{"email", a.email}, {"code", wrongCode}, {"password", "new-password"}});
    CHECK_EQ(r.status, 422);
    CHECK_EQ(r.message(), std::string("invalid_code"));
    CHECK(r.raw.find("پرداخت") == std::string::npos);
    // The same request with the real code gets the reason, but no session.
    r = s.call("POST", "auth/reset", Json{{"email", a.email}, {"code", code}, {"password", "new-password"}});
    CHECK_EQ(r.status, 403);
    CHECK_EQ(r.message(), std::string("account_disabled"));
    CHECK_EQ(r["reason"], Json("پرداخت انجام نشده"));
    // Shows that the refused reset left the password alone. Had it been changed, this sign-in
    // would be 403 account_disabled, because a right password on a disabled account gets that
    // answer.
    CHECK_EQ(s.call("POST", "auth/login", Json{{"email", a.email}, {"password", "new-password"}}).status, 401);
}

TEST_CASE("sign-in: password guessing is limited per address and client") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    const Json wrong{{"email", a.email}, {"password", "wrong-pass"}};
    // All ten failures must be answered as 401; the limit takes effect from the eleventh try.
    for (int i = 0; i < 10; ++i) CHECK_EQ(s.call("POST", "auth/login", wrong).status, 401);
    auto r = s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}});
    CHECK_EQ(r.status, 429);
    CHECK_EQ(r.message(), std::string("too_many_requests"));
    // A value is required but not an exact one: more than zero and at most the 15 minutes of the
    // window.
    const int64_t wait = r.json.value("retry_after", int64_t(0));
    CHECK(wait > 0);
    CHECK(wait <= 15 * 60);
    // Other addresses are not affected; the block ends with the window.
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", "b@example.com"}, {"password", "x-password"}})
            .status,
        401);
    // Moves past the longest possible wait, after which the right password works again.
    s.clock().advance(15 * 60 * 1000);
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}}).status,
        200);
    // A success clears the count.
    for (int i = 0; i < 9; ++i) s.call("POST", "auth/login", wrong);
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}}).status,
        200);
    // Nine failures, a success and nine more make eighteen in all, yet no run of them reaches ten.
    // If the success did not clear the count, the last sign-in would be refused.
    for (int i = 0; i < 9; ++i) s.call("POST", "auth/login", wrong);
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}}).status,
        200);
}

TEST_CASE("reset: code, new password, all sessions end") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // An unknown address is answered with 200 like a known one, so the count of mails is what
    // shows that nothing was sent.
    const int mails = s.mailCount();
    CHECK_EQ(s.call("POST", "auth/forgot", Json{{"email", "ghost@example.com"}}).status, 200);
    CHECK_EQ(s.mailCount(), mails);
    // A malformed address can be refused openly, since that says nothing about accounts.
    CHECK_EQ(s.call("POST", "auth/forgot", Json{{"email", "bad"}}).status, 422);
    CHECK_EQ(s.call("POST", "auth/forgot", Json{{"email", a.email}}).status, 200);
    CHECK_EQ(s.call("POST", "auth/forgot", Json{{"email", a.email}}).message(),
             std::string("too_many_requests"));
    const auto code = s.lastCode(a.email, "reset");
    // The code is right but the password is too short. The refusal does not use up the code, which
    // still works further down.
    auto r = s.call("POST", "auth/reset",
                    Json{{"email", a.email}, {"code", code}, {"password", "short"}});
    CHECK_EQ(r.status, 422);
    CHECK(r.json["errors"].contains("password"));
    r = s.call("POST", "auth/reset",
               Json{{"email", a.email},
                    {"code", code == "999999" ? "999998" : "999999"},
                    {"password", "new-password"}});
    CHECK_EQ(r.message(), std::string("invalid_code"));
    // A successful reset signs the caller in with a new token.
    r = s.call("POST", "auth/reset",
               Json{{"email", a.email}, {"code", code}, {"password", "new-password"}});
    CHECK_EQ(r.status, 200);
    CHECK(r["token"].is_string());
    // The token from before the reset is dead, while the one just returned works.
    CHECK_EQ(s.call("GET", "me", nullptr, a.token).status, 401);
    CHECK_EQ(s.call("GET", "me", nullptr, r["token"]).status, 200);
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}}).status,
        401);
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", "new-password"}}).status,
        200);
}

TEST_CASE("tokens: logout, password change and deletion revoke") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // Together with a.token this makes three sessions of one account, so the test can see which of
    // them each action ends.
    auto second =
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}})["token"]
            .get<std::string>();
    auto third =
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}})["token"]
            .get<std::string>();
    // Logout ends only the session it was called with.
    CHECK_EQ(s.call("POST", "auth/logout", nullptr, second).status, 200);
    CHECK_EQ(s.call("GET", "me", nullptr, second).status, 401);
    CHECK_EQ(s.call("GET", "me", nullptr, a.token).status, 200);

    auto r = s.call("POST", "me/password",
                    Json{{"current_password", "wrong-one"}, {"password", "another-pass"}}, a.token);
    CHECK_EQ(r.status, 422);  // never 401: that would end the session
    CHECK_EQ(r.message(), std::string("invalid_current_password"));
    r = s.call("POST", "me/password", Json{{"current_password", a.password}, {"password", "short"}},
               a.token);
    CHECK(r.json["errors"].contains("password"));
    r = s.call("POST", "me/password",
               Json{{"current_password", a.password}, {"password", "another-pass"}}, a.token);
    CHECK_EQ(r.status, 200);
    // The session that changed the password stays alive; the other one still open is ended.
    CHECK_EQ(s.call("GET", "me", nullptr, a.token).status, 200);
    CHECK_EQ(s.call("GET", "me", nullptr, third).status, 401);
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", "another-pass"}}).status,
        200);

    // Tries the password from sign-up, which the change above replaced, so it must be refused and
    // the account kept.
    r = s.call("DELETE", "me", Json{{"password", a.password}}, a.token);
    CHECK_EQ(r.status, 422);
    CHECK_EQ(r.message(), std::string("invalid_password"));
    r = s.call("DELETE", "me", Json{{"password", "another-pass"}}, a.token);
    CHECK_EQ(r.status, 200);
    CHECK_EQ(s.call("GET", "me", nullptr, a.token).status, 401);
    // A deleted account reads as wrong credentials, just like an address that never had one.
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", "another-pass"}}).status,
        401);
    // The address is free again.
    CHECK_EQ(s.registerUser(a.email, "09120000001").status, 201);
}

TEST_CASE("tokens: every signed-in route refuses missing or wrong tokens") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // The ids need not exist: the token is checked before the lookup, so the answer must be 401
    // and not 404. A new signed-in route should be listed here.
    const std::vector<std::pair<std::string, std::string>> routes = {
        {"POST", "auth/logout"},
        {"GET", "me"},
        {"PUT", "me"},
        {"DELETE", "me"},
        {"POST", "me/password"},
        {"POST", "me/two-factor"},
        {"POST", "sync"},
        {"GET", "tickets"},
        {"POST", "tickets"},
        {"GET", "tickets/1"},
        {"POST", "tickets/1/messages"},
        {"POST", "tickets/1/close"},
        {"GET", "tickets/attachments/1"},
        {"GET", "attachments"},
        {"POST", "attachments"},
        {"GET", "attachments/" + uuidN(1)},
        {"DELETE", "attachments/" + uuidN(1)}};
    // A token that was valid once and then ended by logout, as opposed to one that never existed.
    const std::string revoked =
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}})["token"];
    s.call("POST", "auth/logout", nullptr, revoked);
    for (const auto& [method, path] : routes)
        for (const std::string& token :
             {std::string(), std::string("0123"), a.token + "x", revoked}) {
            // The other two are a short made-up token and a real one with a character added, which
            // must not pass on its matching start. GET requests leave the empty object out.
            auto r = s.call(method, path, Json::object(), token);
            if (r.status != 401 || r.message() != "unauthenticated")
                report(__FILE__, __LINE__,
                       method + " " + path + " gave " + std::to_string(r.status));
        }
    // app/meta needs none.
    CHECK_EQ(s.call("GET", "app/meta").status, 200);
}

TEST_CASE("disabled: sign-in and signed-in calls answer account_disabled") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    auto b = s.account("b@example.com", "09120000002");
    // The spaces around the reason test that it is trimmed before it is shown.
    CHECK_EQ(admin(s, {"disable", "--email", a.email, "--reason", "  پرداخت انجام نشده  "}), 0);
    // The second account is disabled without a reason, which must leave the key out of the answer.
    CHECK_EQ(admin(s, {"disable", "--email", b.email}), 0);
    auto r = s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}});
    CHECK_EQ(r.status, 403);
    CHECK_EQ(r.message(), std::string("account_disabled"));
    CHECK_EQ(r["reason"], Json("پرداخت انجام نشده"));
    r = s.call("POST", "auth/login", Json{{"email", b.email}, {"password", b.password}});
    CHECK_EQ(r.message(), std::string("account_disabled"));
    // Looks at json directly, because Reply's operator[] gives null for an absent key and for a
    // null value alike.
    CHECK(!r.json.contains("reason"));
    // A wrong password on a disabled account still reads as wrong credentials.
    CHECK_EQ(
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", "wrong-pass"}}).status,
        401);
    // Enabling brings the account back with its old password.
    CHECK_EQ(admin(s, {"enable", "--email", a.email}), 0);
    r = s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}});
    CHECK_EQ(r.status, 200);
    // Disabling while signed in: the next call is refused with the reason.
    CHECK_EQ(admin(s, {"disable", "--email", a.email, "--reason", "x"}), 0);
    auto me = s.call("GET", "me", nullptr, r["token"]);
    // Two outcomes pass: the session was ended, giving 401, or it is still known and answers
    // account_disabled.
    CHECK(me.status == 401 || me.message() == "account_disabled");
}

TEST_CASE("profile: update, bank details and validation") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // Owns the mobile that the "taken" row below asks for.
    s.account("b@example.com", "09120000002");
    // Covers three kinds of tidying: the first name is trimmed, Persian card digits are folded to
    // ASCII, and the sheba is accepted with its IR prefix.
    auto r = s.call("PUT", "me",
                    Json{{"first_name", " مریم "},
                         {"job_title", "طراح"},
                         {"locale", "en"},
                         {"bank_holder_name", "مریم رحیمی"},
                         {"bank_name", "ملت"},
                         {"bank_card_number", "۶۱۰۴۳۳۷۸۱۲۳۴۵۶۷۸"},
                         {"bank_sheba", "IR120120000000003123456789"}},
                    a.token);
    CHECK_EQ(r.status, 200);
    CHECK_EQ(r["user"]["first_name"], Json("مریم"));
    CHECK_EQ(r["user"]["bank_card_number"], Json("6104337812345678"));
    CHECK_EQ(r["user"]["locale"], Json("en"));
    // Three cases in one request: null clears the bank name to null, an empty job title is stored
    // as an empty text, and a field that is not sent keeps its value.
    r = s.call("PUT", "me", Json{{"bank_name", nullptr}, {"job_title", ""}}, a.token);
    CHECK_EQ(r["user"]["bank_name"], Json(nullptr));
    CHECK_EQ(r["user"]["job_title"], Json(""));
    CHECK_EQ(r["user"]["bank_holder_name"], Json("مریم رحیمی"));
    struct Row {
        Json body;
        const char* field;
        const char* contains;
    };
    // The card number has fifteen digits, one short of sixteen. The number in last_name is refused
    // as not being text instead of being converted.
    for (const auto& row :
         std::vector<Row>{{{{"bank_card_number", "610433781234567"}}, "bank_card_number", "16"},
                          {{{"bank_sheba", "IR12"}}, "bank_sheba", "24"},
                          {{{"mobile", "09120000002"}}, "mobile", "taken"},
                          {{{"mobile", "123"}}, "mobile", "valid"},
                          {{{"first_name", "  "}}, "first_name", "required"},
                          {{{"last_name", 5}}, "last_name", "text"}}) {
        auto e = s.call("PUT", "me", row.body, a.token);
        CHECK_EQ(e.status, 422);
        REQUIRE(e.json["errors"].contains(row.field));
        CHECK(e.json["errors"][row.field][0].get<std::string>().find(row.contains) !=
              std::string::npos);
    }
    // None of the refused updates may have touched the mobile.
    CHECK_EQ(s.call("GET", "me", nullptr, a.token)["user"]["mobile"], Json("09120000001"));
}

TEST_CASE("sync: greater stamp wins, equal keeps the stored one and sends it back") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // One uuid for the whole case, so each push competes with the same stored record.
    const auto id = uuidN(7);
    auto push = [&](int64_t ms, const char* title, int64_t cursor = 0) {
        return s.call("POST", "sync",
                      syncBody(cursor, {{"tasks", {wire(id, {{"title", title}}, ms)}}}), a.token);
    };
    auto r = push(1000, "first");
    CHECK_EQ(r.status, 200);
    CHECK(pulled(r).empty());  // its own record is not echoed
    // This first cursor must be above 0, since 0 means a pull from the beginning.
    const int64_t c1 = r["next_cursor_ms"];
    CHECK(c1 > 0);
    CHECK(r["server_ms"].is_number_integer());
    CHECK_EQ(r["has_more"], Json(false));
    // The list is present even when nothing was refused, so a client can read it without testing
    // for the key.
    CHECK_EQ(r["size_rejected"], Json::array());

    struct Row {
        // Stamp and title that are pushed, followed by the title that must be stored afterwards.
        int64_t ms;
        const char* title;
        const char* stored;
        const char* sentBack;  // what the pusher gets in the same answer; null: nothing
        int64_t sentBackMs;
    };
    // A loser, older or equal but different, gets the stored winner back, even with an
    // up-to-date cursor; the same record pushed again changes nothing and gets nothing back.
    for (const auto& row : std::vector<Row>{{1000, "equal", "first", "first", 1000},
                                            {2000, "newer", "newer", nullptr, 0},
                                            {2000, "newer", "newer", nullptr, 0},
                                            {1500, "older", "newer", "newer", 2000},
                                            {2001, "newest", "newest", nullptr, 0}}) {
        // The cursor is fetched just before the push, so nothing else is waiting to be pulled.
        // Whatever comes back is there because the push lost.
        auto p =
            push(row.ms, row.title, s.call("POST", "sync", syncBody(0), a.token)["next_cursor_ms"]);
        // A separate pull from 0 shows what is really stored, whatever the push answered. With
        // stamp 1500 against the stored 2000, for example, it must still show "newer".
        auto all = pulled(s.call("POST", "sync", syncBody(0), a.token));
        REQUIRE(all.size() == 1);
        CHECK_EQ(all[0].second["payload"]["title"], Json(row.stored));
        auto back = pulled(p);
        // A winning push and a repeat of the stored record both get an empty pull.
        if (!row.sentBack) {
            CHECK(back.empty());
            continue;
        }
        REQUIRE(back.size() == 1);
        CHECK_EQ(back[0].second["payload"]["title"], Json(row.sentBack));
        // The winner comes back with its own stamp, so the client can take it over unchanged.
        CHECK_EQ(back[0].second["updated_ms"], Json(row.sentBackMs));
    }
}

TEST_CASE("sync: paging across several answers in cursor order") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // A second session of the same account does the pulling, so the records come to it as another
    // device's changes.
    auto b =
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}})["token"]
            .get<std::string>();
    // One collection per batch. Pages of 1000 then run across collection borders, which shows that
    // the order follows the push and not the name.
    const std::vector<std::string> names = {"clients", "tasks", "notes", "ledger_rules",
                                            "project_templates"};
    int n = 0;
    for (int batch = 0; batch < 5; ++batch) {
        Json changes = Json::object();
        // n runs on through all batches, from 0 to 2499, and gives each record its uuid, payload
        // and stamp. Every 97th record is marked deleted, starting with the first.
        for (int i = 0; i < 500; ++i, ++n)
            changes[names[batch]].push_back(
                wire(uuidN(n), {{"n", n}, {"t", "متن"}}, 1000 + n, n % 97 == 0));
        CHECK_EQ(s.call("POST", "sync", syncBody(0, changes), a.token).status, 200);
    }
    int64_t cursor = 0;
    std::vector<int> seen;
    std::vector<int> pageSizes;
    // Ends the loop after ten pages if has_more never turns false; three are expected.
    for (int guard = 0; guard < 10; ++guard) {
        auto r = s.call("POST", "sync", syncBody(cursor), b);
        REQUIRE(r.status == 200);
        auto recs = pulled(r);
        pageSizes.push_back(static_cast<int>(recs.size()));
        for (auto& [name, rec] : recs) {
            // The number comes from the payload, so deleted records must keep theirs when they are
            // pulled.
            const int k = rec["payload"]["n"];
            // Finds the batch the record was pushed in: record 1234 gives 1234 / 500 = 2, which is
            // "notes".
            CHECK_EQ(name, names[static_cast<size_t>(k / 500)]);
            CHECK_EQ(rec["deleted"], Json(k % 97 == 0));
            seen.push_back(k);
        }
        const int64_t next = r["next_cursor_ms"];
        // The cursor has to grow with each page, or the client would fetch the same page again.
        CHECK(next > cursor);
        cursor = next;
        if (!r["has_more"].get<bool>()) break;
    }
    // 2500 records make two full pages of 1000 and a last one of 500.
    CHECK_EQ(pageSizes, (std::vector<int>{1000, 1000, 500}));
    std::vector<int> expected(2500);
    for (int i = 0; i < 2500; ++i) expected[static_cast<size_t>(i)] = i;
    // One comparison covers order, gaps and duplicates, also across page borders.
    CHECK_EQ(seen, expected);
    // Nothing new: an empty pull keeps the cursor.
    auto again = s.call("POST", "sync", syncBody(cursor), b);
    CHECK(pulled(again).empty());
    CHECK_EQ(again["next_cursor_ms"].get<int64_t>(), cursor);
    // A cursor the server never issued starts over.
    CHECK_EQ(pulled(s.call("POST", "sync", syncBody(1765000000000), b)).size(), size_t(1000));
}

TEST_CASE("sync: users never see each other's records") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    auto b = s.account("b@example.com", "09120000002");
    // Both accounts use the same uuid, and the second has the lower stamp. If records were matched
    // by uuid alone, "B" would lose to "A" and be dropped.
    s.call("POST", "sync", syncBody(0, {{"clients", {wire(uuidN(1), {{"name", "A"}}, 5)}}}),
           a.token);
    s.call("POST", "sync", syncBody(0, {{"clients", {wire(uuidN(1), {{"name", "B"}}, 4)}}}),
           b.token);
    auto pa = pulled(s.call("POST", "sync", syncBody(0), a.token));
    auto pb = pulled(s.call("POST", "sync", syncBody(0), b.token));
    REQUIRE(pa.size() == 1 && pb.size() == 1);
    CHECK_EQ(pa[0].second["payload"]["name"], Json("A"));
    CHECK_EQ(pb[0].second["payload"]["name"], Json("B"));
}

TEST_CASE("sync: refused input") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // A valid record that recWith copies and changes in one key, so each row has a single reason
    // to be refused.
    const auto rec = wire(uuidN(1), Json::object(), 5);
    struct Row {
        const char* what;
        // Kept as text because some rows are not valid JSON or not an object.
        std::string body;
        int status;
    };
    auto with = [&](const Json& changes) { return syncBody(0, changes).dump(); };
    auto recWith = [&](const char* key, const Json& v) {
        auto r = rec;
        r[key] = v;
        return with({{"tasks", {r}}});
    };
    // The statuses follow one rule: 400 when the body cannot be parsed or is not an object, 422
    // when it is an object with a wrong value inside.
    const std::vector<Row> rows = {
        {"unknown collection", with({{"users", {rec}}}), 422},
        {"changes not an object", with(Json::array()), 422},
        {"list not a list", with({{"tasks", rec}}), 422},
        {"record not an object", with({{"tasks", {5}}}), 422},
        {"uuid not uuid-shaped", recWith("uuid", "abc"), 422},
        {"uuid number", recWith("uuid", 5), 422},
        {"stamp fraction", recWith("updated_ms", 1.5), 422},
        {"stamp text", recWith("updated_ms", "5"), 422},
        {"stamp negative", recWith("updated_ms", -1), 422},
        {"payload list", recWith("payload", Json::array()), 422},
        {"deleted text", recWith("deleted", "no"), 422},
        {"cursor text", R"({"last_pulled_ms":"0"})", 422},
        {"cursor negative", R"({"last_pulled_ms":-5})", 422},
        {"truncated", R"({"last_pulled_ms":0,"changes":{"tasks":[{"uu)", 400},
        {"list body", "[1,2]", 400},
    };
    for (const auto& row : rows) {
        auto r = s.raw("POST", "sync", row.body, "application/json", a.token);
        // A refusal must also carry a message, whatever its text.
        if (r.status != row.status || r.message().empty())
            report(__FILE__, __LINE__,
                   std::string(row.what) + ": " + std::to_string(r.status) + " " + r.raw);
    }
    // Nothing of the refused requests was stored.
    CHECK(pulled(s.call("POST", "sync", syncBody(0), a.token)).empty());
}

TEST_CASE("sync: oversized records are refused by uuid") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    // The limit applies to the wire record's JSON: exactly 256 KiB passes, one byte more does not.
    const size_t overhead = wire(uuidN(1), Json{{"text", ""}}, 5).dump().size();
    // 256 KiB is 262144 bytes. The overhead is measured on a record with an empty text, and its
    // uuid and stamp are as long as those of the other records, so filling up the rest gives the
    // exact size for both.
    const Json big{{"text", bytesOf(256 * 1024 - overhead + 1)}};
    const Json fits{{"text", bytesOf(256 * 1024 - overhead)}};
    CHECK_EQ(wire(uuidN(2), fits, 5).dump().size(), size_t(256 * 1024));
    // The oversized record shares its request, and even its collection, with records that fit. The
    // request still succeeds and only that record is left out.
    auto r = s.call("POST", "sync",
                    syncBody(0, {{"notes", {wire(uuidN(1), big, 5), wire(uuidN(2), fits, 5)}},
                                 {"tasks", {wire(uuidN(3), {{"x", 1}}, 5)}}}),
                    a.token);
    CHECK_EQ(r.status, 200);
    // The refused uuid is named so that the client can tell which record was not stored.
    CHECK_EQ(r["size_rejected"], Json({uuidN(1)}));
    std::set<std::string> stored;
    for (auto& [name, rec] : pulled(s.call("POST", "sync", syncBody(0), a.token)))
        stored.insert(rec["uuid"]);
    CHECK_EQ(stored, (std::set<std::string>{uuidN(2), uuidN(3)}));
}

TEST_CASE("sync: concurrent pushes from two clients converge") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    auto b =
        s.call("POST", "auth/login", Json{{"email", a.email}, {"password", a.password}})["token"]
            .get<std::string>();
    constexpr int kRecords = 60, kRounds = 15;
    // Pushes the same 60 uuids in every round, with no checks inside, since failures() is not made
    // for several threads. The salt is 0 or 1 and marks which client wrote a record.
    auto client = [&](const std::string& token, int salt) {
        for (int round = 0; round < kRounds; ++round) {
            Json list = Json::array();
            for (int i = 0; i < kRecords; ++i) {
                // Stamps interleave between the clients so that each wins some records.
                const int64_t ms = 1000 + round * 10 + ((i + salt) % 3) * 3 + salt;
                list.push_back(wire(uuidN(i), {{"by", salt}, {"ms", ms}}, ms));
            }
            s.call("POST", "sync", syncBody(0, {{"time_entries", list}}), token);
        }
    };
    std::thread t1(client, a.token, 0), t2(client, b, 1);
    // Both threads must have ended before the pulls, or the result would still be changing.
    t1.join();
    t2.join();
    auto pa = pulled(s.call("POST", "sync", syncBody(0), a.token));
    auto pb = pulled(s.call("POST", "sync", syncBody(0), b));
    REQUIRE(pa.size() == size_t(kRecords));
    CHECK_EQ(Json(pa.size()), Json(pb.size()));
    for (const auto& [name, rec] : pa) {
        // Takes the record number from the last twelve digits of its uuid.
        const int i = std::stoi(rec["uuid"].get<std::string>().substr(24));
        // Only the last round counts: the highest offset within a round is 7, less than the step
        // of 10. For record 0, client 0 sends 1140 and client 1 sends 1144, so 1144 wins; for
        // record 2 it is 1146 against 1141. The two never tie, because their offsets are 0, 3, 6
        // and 1, 4, 7.
        int64_t best = 0;
        for (int salt : {0, 1})
            best = std::max<int64_t>(best, 1000 + (kRounds - 1) * 10 + ((i + salt) % 3) * 3 + salt);
        CHECK_EQ(rec["updated_ms"].get<int64_t>(), best);
        // Stamp and payload must come from the same push; a mix of two clients would differ here.
        CHECK_EQ(rec["payload"]["ms"].get<int64_t>(), best);
    }
    // Compares the sizes first, because std::equal reads as many elements from the second list as
    // the first one has.
    CHECK_EQ(Json(pa.size() == pb.size() && std::equal(pa.begin(), pa.end(), pb.begin())),
             Json(true));
}

TEST_CASE("attachments: upload, usage, download, delete") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    auto b = s.account("b@example.com", "09120000002");
    // Starts with the PNG signature, so the content agrees with the name and the declared type.
    const std::string bytes = "\x89PNG\r\n\x1a\n" + bytesOf(3000, 'p');
    // Each item is field name, content, file name and content type. The owner uuid belongs to no
    // synced record here, and the upload is accepted all the same.
    auto r = s.upload("attachments",
                      {{"uuid", uuidN(1), "", ""},
                       {"owner_uuid", uuidN(2), "", ""},
                       {"file", bytes, "طرح اولیه.png", "image/png"}},
                      a.token);
    CHECK_EQ(r.status, 201);
    CHECK_EQ(r["attachment"], (Json{{"uuid", uuidN(1)},
                                    {"name", "طرح اولیه.png"},
                                    {"mime", "image/png"},
                                    {"size", static_cast<int64_t>(bytes.size())}}));
    auto usage = s.call("GET", "attachments", nullptr, a.token);
    // The whole object is compared, so this also fixes the defaults: 500 MiB per account and 10
    // MiB per file.
    CHECK_EQ(usage.json, (Json{{"used", static_cast<int64_t>(bytes.size())},
                               {"limit", 500LL * 1024 * 1024},
                               {"unlimited", false},
                               {"max_file_bytes", 10LL * 1024 * 1024}}));
    auto d = s.call("GET", "attachments/" + uuidN(1), nullptr, a.token);
    CHECK_EQ(d.status, 200);
    // Uses CHECK instead of CHECK_EQ so that a failure does not print the binary content.
    CHECK(d.raw == bytes);
    // Stored under the uuid, never under the user's name.
    CHECK(std::filesystem::exists(zs::dataPath(s.config(), a.id) + "/attachments/" + uuidN(1)));
    // Another account gets 404, the same as for a file that does not exist. Its delete must not
    // work either, as the owner's own delete further down still finds the file.
    CHECK_EQ(s.call("GET", "attachments/" + uuidN(1), nullptr, b.token).status, 404);
    CHECK_EQ(s.call("DELETE", "attachments/" + uuidN(1), nullptr, b.token).status, 404);
    CHECK_EQ(s.call("GET", "attachments", nullptr, b.token)["used"], Json(0));
    CHECK_EQ(s.call("DELETE", "attachments/" + uuidN(1), nullptr, a.token).status, 200);
    CHECK_EQ(s.call("GET", "attachments/" + uuidN(1), nullptr, a.token).status, 404);
    CHECK_EQ(s.call("GET", "attachments", nullptr, a.token)["used"], Json(0));
    // Deleting removes the file from the disk as well as from the usage count.
    CHECK(!std::filesystem::exists(zs::dataPath(s.config(), a.id) + "/attachments/" + uuidN(1)));
}

TEST_CASE("attachments: refused uploads") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    struct Row {
        const char* what;
        httplib::MultipartFormDataItems items;
        const char* message;
        // The field that errors must name; empty when only the message is checked.
        const char* field;
    };
    // Builds a complete upload, so a row changes only the part it is about. An empty type declares
    // no content type.
    auto items = [](const std::string& uuid, const std::string& bytes, const std::string& name,
                    const std::string& type = "") {
        return httplib::MultipartFormDataItems{
            {"uuid", uuid, "", ""}, {"owner_uuid", uuidN(9), "", ""}, {"file", bytes, name, type}};
    };
    // A file can be refused for any of three reasons: its extension, compared without regard to
    // case as in "run.PS1", its first bytes, such as "MZ" or "#!", or the declared type. An
    // innocent name does not help when the bytes say otherwise.
    const std::vector<Row> rows = {
        {"exe name", items(uuidN(1), "hello", "setup.exe"), "file_type_not_allowed", ""},
        {"script name", items(uuidN(1), "echo", "run.PS1"), "file_type_not_allowed", ""},
        {"pe bytes in a pdf", items(uuidN(1), "MZ\x90\x00rest", "doc.pdf"), "file_type_not_allowed",
         ""},
        {"shebang", items(uuidN(1), "#!/bin/sh\nrm -rf /", "notes.txt"), "file_type_not_allowed",
         ""},
        {"declared executable", items(uuidN(1), "data", "x.bin", "application/x-msdownload"),
         "file_type_not_allowed", ""},
        {"too large", items(uuidN(1), bytesOf(10 * 1024 * 1024 + 1), "big.pdf"), "file_too_large",
         "file"},
        {"bad uuid", items("nope", "x", "a.txt"), "validation_failed", "uuid"},
        {"no file",
         {{"uuid", uuidN(1), "", ""}, {"owner_uuid", uuidN(2), "", ""}},
         "validation_failed",
         "file"},
    };
    for (const auto& row : rows) {
        auto r = s.upload("attachments", row.items, a.token);
        if (r.status != 422 || r.message() != row.message)
            report(__FILE__, __LINE__,
                   std::string(row.what) + ": " + std::to_string(r.status) + " " +
                       r.raw.substr(0, 200));
        // An empty field ends the test at once; otherwise the answer must be an object before
        // errors is looked up.
        if (*row.field && !(r.json.is_object() && r.json["errors"].contains(row.field)))
            report(__FILE__, __LINE__, std::string(row.what) + ": no errors." + row.field);
    }
    // Exactly the largest allowed size passes.
    CHECK_EQ(s.upload("attachments", items(uuidN(2), bytesOf(10 * 1024 * 1024), "max.pdf"), a.token)
                 .status,
             201);
    // The sum is exactly the one accepted file, so none of the refused uploads was counted.
    CHECK_EQ(s.call("GET", "attachments", nullptr, a.token)["used"], Json(10 * 1024 * 1024));
}

TEST_CASE("attachments: storage limit per account") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    CHECK_EQ(admin(s, {"storage-limit", "--email", a.email, "--bytes", "1000"}), 0);
    // The number picks the uuid, so calling it twice with the same number replaces that file.
    auto up = [&](int n, size_t size) {
        return s.upload("attachments",
                        {{"uuid", uuidN(n), "", ""},
                         {"owner_uuid", uuidN(99), "", ""},
                         {"file", bytesOf(size), "f.txt", "text/plain"}},
                        a.token);
    };
    CHECK_EQ(up(1, 600).status, 201);
    // 600 + 600 would be 1200 of the 1000 bytes allowed, so the second file is refused and the
    // first one stays.
    auto full = up(2, 600);
    CHECK_EQ(full.status, 422);
    CHECK_EQ(full.message(), std::string("storage_limit"));
    CHECK_EQ(up(1, 900).status, 201);  // replacing the same file counts only the new size
    CHECK_EQ(s.call("GET", "attachments", nullptr, a.token)["used"], Json(900));
    // 900 + 100 reaches the limit exactly and is still accepted; the single byte after it is not.
    CHECK_EQ(up(3, 100).status, 201);
    CHECK_EQ(up(4, 1).message(), std::string("storage_limit"));
    CHECK_EQ(admin(s, {"storage-limit", "--email", a.email, "--bytes", "unlimited"}), 0);
    auto u = s.call("GET", "attachments", nullptr, a.token);
    CHECK_EQ(u["unlimited"], Json(true));
    // Without a limit the field is null, so a client has to look at unlimited before it does sums
    // with it.
    CHECK_EQ(u["limit"], Json(nullptr));
    CHECK_EQ(up(4, 5000).status, 201);
}

TEST_CASE("tickets: create, reply as support, unread, close, reopen") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    auto b = s.account("b@example.com", "09120000002");
    // Only starts like a PNG file, yet it is accepted as both .PNG and .jpg, so the images need
    // not be complete here.
    const std::string png = "\x89PNG\r\n\x1a\nimage-bytes";
    auto r = s.upload("tickets",
                      {{"subject", " مشکل همگام‌سازی ", "", ""},
                       {"category", "technical", "", ""},
                       {"priority", "high", "", ""},
                       {"body", "داده‌ها همگام نمی‌شوند.", "", ""},
                       {"images[0]", png, "shot.PNG", "image/png"},
                       {"images[1]", png, "b.jpg", "image/jpeg"}},
                      a.token);
    // The id of this ticket is used in all later steps, so the case cannot go on without it.
    REQUIRE(r.status == 201);
    const int64_t id = r["ticket"]["id"];
    CHECK_EQ(r["ticket"]["subject"], Json("مشکل همگام‌سازی"));
    CHECK_EQ(r["ticket"]["status"], Json("open"));
    CHECK_EQ(r["ticket"]["priority"], Json("high"));
    CHECK_EQ(r["ticket"]["messages_count"], Json(1));
    // The user's own message does not count as unread; only the support reply further down does.
    CHECK_EQ(r["ticket"]["unread"], Json(0));
    const auto tid = std::to_string(id);

    // A reply through the admin command moves the ticket to "answered" and makes one message
    // unread.
    CHECK_EQ(admin(s, {"reply", "--ticket", tid, "--body", "لطفاً دوباره وارد شوید."}), 0);
    auto list = s.call("GET", "tickets", nullptr, a.token);
    REQUIRE(list["tickets"].size() == 1);
    CHECK_EQ(list["tickets"][0]["unread"], Json(1));
    CHECK_EQ(list["tickets"][0]["status"], Json("answered"));
    CHECK(s.call("GET", "tickets", nullptr, b.token)["tickets"].empty());

    // Fetching the thread also marks its messages as read, which the later look at the list relies
    // on. The list alone does not do that.
    auto thread = s.call("GET", "tickets/" + tid, nullptr, a.token);
    // Messages come oldest first: the user's opening message, then the reply.
    REQUIRE(thread["messages"].size() == 2);
    CHECK_EQ(thread["messages"][0]["from_admin"], Json(false));
    CHECK_EQ(thread["messages"][1]["from_admin"], Json(true));
    REQUIRE(thread["messages"][0]["attachments"].size() == 2);
    const auto att = thread["messages"][0]["attachments"][0];
    CHECK_EQ(att["name"], Json("shot.PNG"));
    CHECK_EQ(att["mime"], Json("image/png"));
    CHECK_EQ(s.call("GET", "tickets", nullptr, a.token)["tickets"][0]["unread"], Json(0));
    // Ticket images are fetched by a numeric id of their own, not by a uuid as synced attachments
    // are.
    const auto attUrl = "tickets/attachments/" + std::to_string(att["id"].get<int64_t>());
    auto bytes = s.call("GET", attUrl, nullptr, a.token);
    CHECK_EQ(bytes.status, 200);
    CHECK(bytes.raw == png);
    // Image, thread and closing all answer 404 to another account, as if the ticket did not exist.
    CHECK_EQ(s.call("GET", attUrl, nullptr, b.token).status, 404);
    CHECK_EQ(s.call("GET", "tickets/" + tid, nullptr, b.token).status, 404);
    CHECK_EQ(s.call("POST", "tickets/" + tid + "/close", nullptr, b.token).status, 404);

    CHECK_EQ(s.call("POST", "tickets/" + tid + "/close", nullptr, a.token)["ticket"]["status"],
             Json("closed"));
    // Writing to a closed ticket is allowed and opens it again.
    r = s.upload("tickets/" + tid + "/messages", {{"body", "هنوز مشکل دارم", "", ""}}, a.token);
    CHECK_EQ(r.status, 201);
    CHECK_EQ(r["ticket"]["status"], Json("open"));
    // The opening message, the support reply and this one; closing adds no message.
    CHECK_EQ(s.call("GET", "tickets/" + tid, nullptr, a.token)["messages"].size(), size_t(3));
    CHECK_EQ(s.call("GET", "tickets/424242", nullptr, a.token).status, 404);
}

TEST_CASE("tickets: refused input") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    const std::string png = "\x89PNG img";
    auto base = [](std::vector<std::pair<std::string, std::string>> patch) {
        std::map<std::string, std::string> f = {
            {"subject", "s"}, {"category", "billing"}, {"priority", "low"}, {"body", "b"}};
        for (auto& [k, v] : patch) f[k] = v;
        httplib::MultipartFormDataItems items;
        for (auto& [k, v] : f)
            if (v != "<none>") items.push_back({k, v, "", ""});
        return items;
    };
    struct Row {
        const char* what;
        httplib::MultipartFormDataItems items;
        const char* field;
    };
    // Size 0 stands for the small PNG text, used where the number or the name of the images is
    // what is wrong.
    auto withImages = [&](int n, const std::string& name, size_t size) {
        auto items = base({});
        for (int i = 0; i < n; ++i)
            items.push_back(
                {"images[" + std::to_string(i) + "]", size ? bytesOf(size) : png, name, ""});
        return items;
    };
    // Errors about the number, type or size of images are all reported under "images", not under
    // the numbered field that was sent.
    const std::vector<Row> rows = {
        {"no subject", base({{"subject", "<none>"}}), "subject"},
        {"blank body", base({{"body", "   "}}), "body"},
        {"long subject", base({{"subject", bytesOf(161)}}), "subject"},
        {"long body", base({{"body", bytesOf(5001)}}), "body"},
        {"bad category", base({{"category", "sales"}}), "category"},
        {"bad priority", base({{"priority", "urgent"}}), "priority"},
        {"four images", withImages(4, "a.png", 0), "images"},
        {"a pdf", withImages(1, "a.pdf", 0), "images"},
        {"image too big", withImages(1, "a.jpg", 4 * 1024 * 1024 + 1), "images"},
    };
    for (const auto& row : rows) {
        auto r = s.upload("tickets", row.items, a.token);
        if (r.status != 422 || !r.json["errors"].contains(row.field))
            report(__FILE__, __LINE__,
                   std::string(row.what) + ": " + std::to_string(r.status) + " " +
                       r.raw.substr(0, 200));
    }
    // A refused request must not leave a ticket behind, not even one without its images.
    CHECK(s.call("GET", "tickets", nullptr, a.token)["tickets"].empty());
    // Creating a ticket needs a multipart body, so JSON is refused with 400 before its fields are
    // looked at.
    CHECK_EQ(s.raw("POST", "tickets", R"({"subject":"s"})", "application/json", a.token).status,
             400);
}

TEST_CASE("app/meta: defaults and the administrator's values") {
    TestServer s;
    // A new database answers with these values before an administrator has set anything.
    CHECK_EQ(s.call("GET", "app/meta").json, (Json{{"latest_version", "1.0.0"},
                                                   {"force_update", false},
                                                   {"update_message", ""},
                                                   {"links", Json::object()}}));
    // The --link option can be repeated, each time with a name=address pair that becomes one entry
    // of links.
    CHECK_EQ(admin(s, {"set-meta", "--latest-version", "1.2.0", "--force-update", "true",
                       "--update-message", "نسخه جدید", "--link",
                       "windows=https://example.com/z.exe", "--link", "web=https://example.com"}),
             0);
    // A value that is neither true nor false ends the command with 2. The comparison below shows
    // that it changed nothing.
    CHECK_EQ(admin(s, {"set-meta", "--force-update", "maybe"}), 2);
    CHECK_EQ(s.call("GET", "app/meta").json,
             (Json{{"latest_version", "1.2.0"},
                   {"force_update", true},
                   {"update_message", "نسخه جدید"},
                   {"links",
                    {{"windows", "https://example.com/z.exe"}, {"web", "https://example.com"}}}}));
}

TEST_CASE("bad input: clear 4xx answers with a message") {
    TestServer s;
    auto a = s.account("a@example.com", "09120000001");
    struct Row {
        const char* method;
        const char* path;
        std::string body;
        int status;
        const char* message;
    };
    // A thousand nested lists: valid JSON that is short but very deep.
    std::string deep = std::string(1000, '[') + std::string(1000, ']');
    // An unknown path is 404, and so is a ticket id that is not a number, while a known path with
    // a wrong method is 405. The body of spaces must fail on its size, 413, and not as bad JSON.
    // The deep record also lacks its uuid and stamp, so the answer shows that depth is checked
    // before shape.
    const std::vector<Row> rows = {
        {"GET", "nowhere", "", 404, "not_found"},
        {"GET", "tickets/abc", "", 404, "not_found"},
        {"PATCH", "me", "{}", 405, "method_not_allowed"},
        {"GET", "sync", "", 405, "method_not_allowed"},
        {"POST", "auth/login", "{\"email\":", 400, "invalid_json"},
        {"POST", "auth/login", "\"text\"", 400, "invalid_json"},
        {"POST", "auth/login", "{\"email\":{\"a\":1},\"password\":[1]}", 422, "validation_failed"},
        {"POST", "auth/register", std::string(2 * 1024 * 1024, ' '), 413, "payload_too_large"},
        {"POST", "sync",
         "{\"last_pulled_ms\":0,\"changes\":{\"notes\":[{\"payload\":" + deep + "}]}}", 400,
         "json_too_deep"},
        {"POST", "attachments", "{}", 400, "multipart_required"},
    };
    // The token is sent with each request, so none of the answers can be a 401 that hides the
    // expected error.
    for (const auto& row : rows) {
        auto r = s.raw(row.method, row.path, row.body, "application/json", a.token);
        if (r.status != row.status || r.message() != row.message)
            report(__FILE__, __LINE__,
                   std::string(row.method) + " " + row.path + ": " + std::to_string(r.status) +
                       " " + r.raw.substr(0, 100));
        // Only the start is compared, so a charset may follow.
        CHECK(r.contentType.find("application/json") == 0);
    }
    CHECK_EQ(s.call("GET", "me", nullptr, a.token).status, 200);  // still answering
}

TEST_CASE("log: one line per request and no secrets") {
    {
        // The inner block releases the lock before the server starts; held any longer, it would
        // stop the log sink and with it the threads that log.
        std::lock_guard lock(logMutex);
        logLines.clear();
    }
    std::string token, code;
    {
        // The server lives in its own block, so it is stopped and its thread joined before the
        // lines are read. No request is still waiting to be logged then.
        TestServer s;
        s.registerUser("a@example.com", "09120000001", "secret-password");
        code = s.lastCode("a@example.com", "verify");
        auto v = s.call("POST", "auth/verify", Json{{"email", "a@example.com"}, {"code", code}});
        // Token and code are kept outside the block, because they are searched for after the
        // server is gone.
        token = v["token"];
        s.call("GET", "me", nullptr, token);
    }
    std::lock_guard lock(logMutex);
    int requests = 0;
    for (const auto& l : logLines) {
        // The space in front helps to pick out request lines and skip lines that the server logs
        // about other things.
        if (l.find(" /api/v1/") != std::string::npos) ++requests;
        CHECK(l.find("secret-password") == std::string::npos);
        CHECK(l.find(token) == std::string::npos);
        CHECK(l.find(code) == std::string::npos);  // the test server mails to the outbox only
    }
    // Registration, verification and the profile. Reading the code from the outbox is no request.
    CHECK_EQ(requests, 3);
}

int main(int argc, char** argv) {
    // Installed before the first case, so the lines of every server are captured. They collect
    // over all cases until the log test empties the list.
    zs::setLogSink([](const std::string& line) {
        std::lock_guard lock(logMutex);
        logLines.push_back(line);
    });
    return zt::runAll(argc, argv);
}
