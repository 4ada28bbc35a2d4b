#pragma once
// Accounts' secrets and their limits: bearer tokens, passwords, e-mailed codes and the guessing
// limits of sign-in and code mails. The routes of the auth area sit on it; every signed-in route
// reaches it through the route table's authentication.

#include <httplib.h>

#include <optional>
#include <string>

#include "http_plumbing.h"
#include "server_context.h"

namespace zs {

Json profileJson(const User& user);
[[noreturn]] void failDisabled(const User& user);

class AuthService {
public:
    explicit AuthService(ServerContext& ctx);

    // Bearer token check of the request's headers; 401/403 otherwise.
    Caller authenticate(const httplib::Request& req);
    // A new token for the user with the profile; must run inside a transaction.
    Json authResult(const User& user);

    // Issues a new code unless the last one is younger than the resend window.
    // Must run inside a transaction; returns the code to mail, or nothing when throttled.
    std::optional<std::string> issueCode(const User& user, const std::string& purpose);
    void mail(const User& user, const std::string& purpose, const std::string& code);
    // Checks and consumes a code; must run inside a transaction. Wrong codes are also counted
    // per account and day and per client address and day: past either limit every code is
    // refused, right or wrong, with the same answer.
    bool consumeCode(const httplib::Request& req, int64_t userId, const std::string& purpose,
                     const std::string& given);

    // The client's address: the peer, or for a trusted proxy the last address it forwarded.
    std::string clientAddress(const httplib::Request& req) const;

    // Password check of the sign-in routes, with the guessing limit.
    std::optional<User> signInUser(const httplib::Request& req, const std::string& email,
                                   const std::string& password);
    // One code mail per address and purpose within the resend window, for every address.
    // A window started for one client by noteMailSent holds for that client only.
    // When refused, `waitMs` (if given) says how long the window still lasts.
    bool mailAllowed(const std::string& purpose, const std::string& email,
                     const std::string& client, int64_t* waitMs = nullptr);
    void noteMailSent(const std::string& purpose, const std::string& email,
                      const std::string& client);

    // 429 "too_many_requests" with "retry_after", the whole seconds the window still lasts.
    [[noreturn]] static void failTooMany(int64_t waitMs);

    std::string hash(const std::string& password) const;
    static void checkPassword(Fields& f, const std::optional<std::string>& pw,
                              const char* key = "password");

private:
    // Every count lives in the database (Storage's limit entries), so that all server processes
    // of an installation keep one count: first = start of the window, last = latest failure.
    using LoginFailures = LimitEntry;

    int64_t now() const { return ctx_.now(); }
    std::optional<User> userByEmailTx(const std::string& email);
    bool passwordMatches(const std::optional<User>& user, const std::string& password);
    int64_t loginDelay(const LoginFailures& f) const;
    // The milliseconds left of a block, 0 when there is none.
    int64_t loginBlocked(const std::string& key);
    void noteLoginFailure(const std::string& key);
    void clearLoginFailures(const std::string& key);
    int64_t clientBlocked(const std::string& client);
    bool accountSlowed(const std::string& email);
    void noteSpread(const std::string& email, const std::string& client);

    int64_t day() const;
    bool addressCodesSpent(const std::string& address);
    void noteAddressCodeFailure(const std::string& address);

    ServerContext& ctx_;
    std::string dummyHash_;  // verified against when the account does not exist, for even timing
};

}  // namespace zs
