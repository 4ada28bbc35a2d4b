/*
 * Signs callers in and recognises them afterwards, keeping the tokens, mailed codes and failure
 * counts this needs in the store. Tokens and codes leave in clear once and are stored as SHA-256
 * hashes, so a later check hashes what the client sends. A sign-in asks the limit counters first,
 * then checks the password, then adds to the counters or clears the one for this address and
 * client. Refusals are thrown as HTTP errors, and a throw undoes the store transaction around it,
 * so whatever must outlive a refusal has to be committed before the throw.
 */
#include "auth_service.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "crypto.h"
#include "validation.h"

namespace zs {

using namespace validation;

// An optional field without a value is sent as JSON null, not left out, so the set of keys is the
// same for every user.
Json profileJson(const User& u) {
    auto optText = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
    return Json{{"id", u.id},
                {"first_name", u.firstName},
                {"last_name", u.lastName},
                {"mobile", u.mobile},
                {"email", u.email},
                {"locale", u.locale},
                {"job_title", optText(u.jobTitle)},
                {"two_factor_enabled", u.twoFactorEnabled},
                {"bank_holder_name", optText(u.bankHolderName)},
                {"bank_name", optText(u.bankName)},
                {"bank_card_number", optText(u.bankCardNumber)},
                {"bank_sheba", optText(u.bankSheba)}};
}

// A reason made of blanks counts as none; one with text is sent as stored, untrimmed.
void failDisabled(const User& u) {
    Json body{{"message", "account_disabled"}};
    if (!trim(u.disabledReason).empty()) body["reason"] = u.disabledReason;
    throw HttpError{403, body};
}

namespace {

// Password guessing is counted per address and client address together, so a stranger
// failing someone's password slows only their own tries. After kLoginFailures wrong
// passwords within the window, each further try must wait a delay that doubles with every
// failure (up to the window); after it, the right password signs in as usual.
constexpr int kLoginFailures = 10;
constexpr int64_t kLoginWindowMs = 15 * 60 * 1000;
constexpr int64_t kLoginDelayMs = 30 * 1000;
// Across accounts, one client address gets this many wrong passwords per window.
constexpr int kClientLoginFailures = 100;
// Past this many wrong passwords for one account from anywhere, each try waits a little.
constexpr int kAccountLoginFailures = 30;

}  // namespace

// The dummy hash is made with the same cost setting as hash(), so that checking a password against
// it takes about as long as against a real account's hash.
AuthService::AuthService(ServerContext& ctx)
    : ctx_(ctx), dummyHash_(crypto::hashPassword("not a password", ctx.config.fastHashes)) {}

Caller AuthService::authenticate(const httplib::Request& req) {
    Caller caller;
    bool expired = false;
    ctx_.store.transaction([&] {
        const auto header = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        // The size test turns away a bare prefix with nothing behind it. The scheme is matched
        // exactly, so a lower-case "bearer" is refused.
        if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
            fail(401, "unauthenticated");
        const auto hash = crypto::sha256Hex(trim(header.substr(prefix.size())));
        const auto token = ctx_.store.token(hash);
        if (!token) fail(401, "unauthenticated");
        // Sliding lifetime: a token unused for the idle limit is gone; use renews it, written
        // at most hourly so that reads stay reads.
        if (now() - token->lastUsedMs > limits::kTokenIdleMs) {
            ctx_.store.deleteToken(hash);
            expired = true;
            return;
        }
        // As the stamp is renewed only once it is older than kTokenTouchMs, it can lag the real
        // last use by that much, and the idle limit above counts from the stamp.
        if (now() - token->lastUsedMs > limits::kTokenTouchMs) ctx_.store.touchToken(hash, now());
        auto user = ctx_.store.userById(token->userId);
        if (!user) fail(401, "unauthenticated");
        if (user->disabled) failDisabled(*user);
        caller = {*user, hash};
    });
    // Outside the transaction, so that the expired token's removal is kept.
    if (expired) fail(401, "unauthenticated");
    return caller;
}

Json AuthService::authResult(const User& user) {
    const auto token = crypto::newToken();
    ctx_.store.insertToken(crypto::sha256Hex(token), user.id, now());
    return Json{{"token", token}, {"user", profileJson(user)}};
}

std::optional<std::string> AuthService::issueCode(const User& user, const std::string& purpose) {
    if (auto old = ctx_.store.code(user.id, purpose);
        old && now() - old->createdMs < limits::kResendWindowMs)
        return std::nullopt;
    const auto code = crypto::newCode();
    // Only the hash is kept, so the returned text is the one chance to mail this code. The final 0
    // is its number of wrong guesses.
    ctx_.store.putCode(
        Code{user.id, purpose, crypto::sha256Hex(code), now(), now() + limits::kCodeLifetimeMs, 0});
    return code;
}

void AuthService::mail(const User& user, const std::string& purpose, const std::string& code) {
    ctx_.mailer.sendCode(user.email, purpose, code, isoUtc(now()));
}

// A wrong guess counts against the code, which dies after the last allowed attempt.
bool AuthService::consumeCode(const httplib::Request& req, int64_t userId,
                              const std::string& purpose, const std::string& given) {
    auto& store = ctx_.store;
    auto c = store.code(userId, purpose);
    if (!c) return false;
    const auto address = clientAddress(req);
    // Tested before the code is compared, so that a right guess is refused too once a limit is
    // reached. The code stays stored and the refused try is not counted.
    if (store.codeFailures(userId, day()) >= limits::kAccountCodeFailuresPerDay ||
        addressCodesSpent(address))
        return false;
    if (now() >= c->expiresMs || c->attempts >= limits::kCodeAttempts) {
        store.deleteCode(userId, purpose);
        return false;
    }
    // Both sides are 64 hex digits, which gives equalConstantTime its equal lengths whatever was
    // typed. A match deletes the code, so it works once.
    if (crypto::equalConstantTime(c->codeHash, crypto::sha256Hex(latinDigits(trim(given))))) {
        store.deleteCode(userId, purpose);
        return true;
    }
    // The account's count and the code's attempts belong to the caller's transaction. A caller
    // should raise its error after that transaction has ended; throwing inside it would take the
    // counts back.
    store.addCodeFailure(userId, day());
    noteAddressCodeFailure(address);
    if (++c->attempts >= limits::kCodeAttempts)
        store.deleteCode(userId, purpose);
    else
        store.putCode(*c);
    return false;
}

// Whole UTC days since the epoch: 1,000,000,000,000 ms gives day 11574. Daily limits therefore
// start afresh at midnight UTC, not 24 hours after the first failure.
int64_t AuthService::day() const {
    return now() / (24 * 3600 * 1000LL);
}

bool AuthService::addressCodesSpent(const std::string& address) {
    std::optional<LimitEntry> e;
    ctx_.store.transaction([&] { e = ctx_.store.limitEntry("code-address", address); });
    // For this kind of entry `first` holds a day number, not milliseconds, so yesterday's count
    // stops mattering without being deleted.
    return e && e->first == day() && e->count >= limits::kAddressCodeFailuresPerDay;
}

void AuthService::noteAddressCodeFailure(const std::string& address) {
    auto& store = ctx_.store;
    const int64_t today = day();
    store.transaction([&] {
        // The cut-off is today's first millisecond, in the unit of `last`; `first` keeps the day
        // number. Mixing the two units would break the daily reset below.
        store.pruneLimitEntries("code-address", today * 24 * 3600 * 1000LL);
        auto entry = store.limitEntry("code-address", address).value_or(LimitEntry{});
        if (entry.first != today) entry = {today, 0, 0};
        entry.last = now();
        ++entry.count;
        store.putLimitEntry("code-address", address, entry);
    });
}

std::string AuthService::clientAddress(const httplib::Request& req) const {
    const auto& proxies = ctx_.config.trustedProxies;
    auto trusted = [&](const std::string& a) {
        return std::find(proxies.begin(), proxies.end(), a) != proxies.end();
    };
    // Any client can write an X-Forwarded-For header, so it is read only when the direct peer is
    // one of the configured proxies.
    if (!trusted(req.remote_addr)) return req.remote_addr;
    // Each proxy appends the peer it saw: read from the right, past our own proxies.
    std::vector<std::string> hops;
    const auto count = req.get_header_value_count("X-Forwarded-For");
    // Repeated headers are read in order as one list. With the hops "a, b, p" and p a trusted
    // proxy, the answer is b; a stands left of it and may be the client's own invention.
    for (size_t i = 0; i < count; ++i) {
        const auto value = req.get_header_value("X-Forwarded-For", i);
        size_t at = 0;
        // A value without a comma is one hop: `end` becomes the size, and `at` then moves past it
        // and ends the loop. Empty pieces are skipped.
        while (at <= value.size()) {
            size_t end = value.find(',', at);
            if (end == std::string::npos) end = value.size();
            const auto hop = trim(value.substr(at, end - at));
            if (!hop.empty()) hops.push_back(hop);
            at = end + 1;
        }
    }
    for (auto it = hops.rbegin(); it != hops.rend(); ++it)
        if (!trusted(*it)) return *it;
    // Reached when the header is absent or names trusted proxies alone.
    return req.remote_addr;
}

std::optional<User> AuthService::userByEmailTx(const std::string& email) {
    std::optional<User> user;
    ctx_.store.transaction([&] { user = ctx_.store.userByEmail(toLower(trim(email))); });
    return user;
}

bool AuthService::passwordMatches(const std::optional<User>& user, const std::string& password) {
    if (!user) {
        crypto::verifyPassword(dummyHash_, password);
        return false;
    }
    return crypto::verifyPassword(user->passwordHash, password);
}

// The tenth failure brings 30 s, the eleventh 60 s, and so on to 480 s at the fourteenth; from the
// fifteenth on 960 s is cut to the 900 s window. Limiting the doublings to 5 also keeps the shift
// in range however large the count grows.
int64_t AuthService::loginDelay(const LoginFailures& f) const {
    if (f.count < kLoginFailures) return 0;
    const int doublings = std::min(f.count - kLoginFailures, 5);
    return std::min(kLoginDelayMs << doublings, kLoginWindowMs);
}

// The wait runs from the latest failure: with 11 failures and the last one 20 s ago, 60 s less 20
// s leaves 40 s.
int64_t AuthService::loginBlocked(const std::string& key) {
    std::optional<LoginFailures> entry;
    ctx_.store.transaction([&] { entry = ctx_.store.limitEntry("login", key); });
    if (!entry || now() - entry->last >= kLoginWindowMs) return 0;
    return std::max<int64_t>(0, loginDelay(*entry) - (now() - entry->last));
}

void AuthService::failTooMany(int64_t waitMs) {
    // Rounded up, so that a client waiting exactly this long is not early: 1500 ms becomes 2 s,
    // and the least is 1 s.
    const int64_t seconds = std::max<int64_t>(1, (waitMs + 999) / 1000);
    throw HttpError{429, Json{{"message", "too_many_requests"}, {"retry_after", seconds}}};
}

void AuthService::noteLoginFailure(const std::string& key) {
    auto& store = ctx_.store;
    store.transaction([&] {
        store.pruneLimitEntries("login", now() - kLoginWindowMs);
        auto entry = store.limitEntry("login", key).value_or(LoginFailures{});
        // This window is measured from the latest failure, so continued failures keep the count
        // alive. The counts of noteSpread run from their first failure instead.
        if (entry.count == 0 || now() - entry.last >= kLoginWindowMs) entry = {now(), now(), 0};
        entry.last = now();
        ++entry.count;
        store.putLimitEntry("login", key, entry);
    });
}

int64_t AuthService::clientBlocked(const std::string& client) {
    std::optional<LoginFailures> entry;
    ctx_.store.transaction([&] { entry = ctx_.store.limitEntry("login-client", client); });
    if (!entry || now() - entry->first >= kLoginWindowMs || entry->count < kClientLoginFailures)
        return 0;
    // A fixed window: if the first of 100 failures was 5 minutes ago, 10 minutes are left,
    // whatever came since.
    return kLoginWindowMs - (now() - entry->first);
}

bool AuthService::accountSlowed(const std::string& email) {
    std::optional<LoginFailures> entry;
    ctx_.store.transaction([&] { entry = ctx_.store.limitEntry("login-account", email); });
    return entry && now() - entry->first < kLoginWindowMs && entry->count >= kAccountLoginFailures;
}

void AuthService::noteSpread(const std::string& email, const std::string& client) {
    auto& store = ctx_.store;
    for (const auto& [kind, key] :
         {std::pair<const char*, const std::string&>{"login-account", email},
          {"login-client", client}})
        store.transaction([&] {
            // Each kind is counted in a transaction of its own. Later failures do not move
            // `first`, so a client's block ends 15 minutes after the window began.
            store.pruneLimitEntries(kind, now() - kLoginWindowMs);
            auto entry = store.limitEntry(kind, key).value_or(LoginFailures{});
            if (entry.count == 0 || now() - entry.first >= kLoginWindowMs)
                entry = {now(), now(), 0};
            entry.last = now();
            ++entry.count;
            store.putLimitEntry(kind, key, entry);
        });
}

// Only the count of this address and client together is dropped; a success leaves the account-wide
// and client-wide counts standing.
void AuthService::clearLoginFailures(const std::string& key) {
    ctx_.store.transaction([&] { ctx_.store.deleteLimitEntry("login", key); });
}

std::optional<User> AuthService::signInUser(const httplib::Request& req, const std::string& emailIn,
                                            const std::string& password) {
    const auto email = toLower(trim(emailIn));
    const auto client = clientAddress(req);
    const auto key = email + '\n' + client;
    // A blocked try ends here, before the password is checked or a failure noted, so retrying
    // early does not lengthen the wait.
    if (const int64_t wait = std::max(loginBlocked(key), clientBlocked(client)); wait > 0)
        failTooMany(wait);
    // Many failures for the account from anywhere slow every try down, the owner's included,
    // but never refuse the right password.
    if (accountSlowed(email))
        std::this_thread::sleep_for(std::chrono::milliseconds(ctx_.config.accountSlowDownMs));
    // The limit helpers above have each closed their own transaction, so the sleep before this
    // lookup holds none that this method opened.
    auto user = userByEmailTx(email);
    if (!passwordMatches(user, password)) {
        // Both notes are stored before fail throws; in the other order nothing would be counted.
        // An unknown address is counted just like a known one.
        noteLoginFailure(key);
        noteSpread(email, client);
        fail(401, "invalid_credentials");
    }
    clearLoginFailures(key);
    return user;
}

// Counted for every address, so known and unknown addresses answer alike, status included.
bool AuthService::mailAllowed(const std::string& purpose, const std::string& email,
                              const std::string& client, int64_t* waitMs) {
    auto& store = ctx_.store;
    bool allowed = false;
    int64_t wait = 0;
    store.transaction([&] {
        store.pruneLimitEntries("mail", now() - limits::kResendWindowMs);
        wait = 0;
        auto recent = [&](const std::string& key) {
            const auto last = store.limitEntry("mail", key);
            if (!last || now() - last->last >= limits::kResendWindowMs) return false;
            wait = std::max(wait, limits::kResendWindowMs - (now() - last->last));
            return true;
        };
        const auto key = purpose + '\n' + email;
        // Both keys are looked up before the test, without short-circuiting, so that `wait` ends
        // as the longer of the two windows.
        const bool byAddress = recent(key), byClient = recent(key + '\n' + client);
        if (byAddress || byClient) return;
        // Taken in the same transaction as the check. Only the key without the client is written
        // here, and it holds for all clients.
        store.putLimitEntry("mail", key, {now(), now(), 1});
        allowed = true;
    });
    if (waitMs) *waitMs = allowed ? 0 : wait;
    return allowed;
}

void AuthService::noteMailSent(const std::string& purpose, const std::string& email,
                               const std::string& client) {
    ctx_.store.transaction([&] {
        ctx_.store.putLimitEntry("mail", purpose + '\n' + email + '\n' + client, {now(), now(), 1});
    });
}

std::string AuthService::hash(const std::string& password) const {
    return crypto::hashPassword(password, ctx_.config.fastHashes);
}

void AuthService::checkPassword(Fields& f, const std::optional<std::string>& pw, const char* key) {
    // An absent password passes, which suits updates that leave it alone. Length is in code
    // points: seven two-byte letters are 14 bytes and still too short.
    if (pw && codePoints(*pw) < 8) f.add(key, "The password must be at least 8 characters.");
}

}  // namespace zs
