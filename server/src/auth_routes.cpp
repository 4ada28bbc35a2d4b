/*
 * Handles sign-in, registration, mailed codes and the account's own profile. Handlers parse the
 * body, collect field errors and report them together, then do their work in short store
 * transactions. Password hashing and mailing stay outside those transactions, so a handler that
 * hashes in between reads the account again before writing. Codes are issued and consumed under a
 * purpose (login, verify or reset), and a successful sign-in, verification or reset answers with
 * the result of authResult.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

#include "controllers.h"
#include "crypto.h"
#include "validation.h"

namespace fs = std::filesystem;

namespace zs {

using namespace validation;

// First step of signing in. With two-factor on, it mails a code and answers 403
// two_factor_required; the client then calls loginVerify with the same credentials plus the code.
void AuthController::login(const httplib::Request& req, httplib::Response& res, const Caller&) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto email = f.text("email", true);
    const auto password = f.text("password", true, 4096);
    f.check();
    // The result is used without a null test, so signInUser must either return a user or throw.
    // The account's state is looked at only afterwards, which keeps "disabled" and "not verified"
    // from callers who fail there.
    auto user = auth_.signInUser(req, *email, *password);
    if (user->disabled) failDisabled(*user);
    if (!user->verified) fail(403, "email_not_verified");
    if (user->twoFactorEnabled) {
        std::optional<std::string> code;
        ctx.store.transaction([&] { code = auth_.issueCode(*user, "login"); });
        // Within the resend window the code already mailed stays the one to type.
        if (code) auth_.mail(*user, "login", *code);
        fail(403, "two_factor_required");
    }
    Json result;
    ctx.store.transaction([&] { result = auth_.authResult(*user); });
    sendJson(res, 200, result);
}

// Second step of a two-factor sign-in. Nothing from the first step is carried over except the
// stored code, so the password and the account state are checked again.
void AuthController::loginVerify(const httplib::Request& req, httplib::Response& res,
                                 const Caller&) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto email = f.text("email", true);
    const auto password = f.text("password", true, 4096);
    const auto code = f.text("code", true, 16);
    f.check();
    auto user = auth_.signInUser(req, *email, *password);
    if (user->disabled) failDisabled(*user);
    if (!user->verified) fail(403, "email_not_verified");
    bool ok = false;
    Json result;
    ctx.store.transaction([&] {
        ok = auth_.consumeCode(req, user->id, "login", *code);
        if (ok) result = auth_.authResult(*user);
    });
    // Thrown after the transaction has ended normally, not inside it, so whatever consumeCode
    // stored about a wrong try is kept.
    if (!ok) fail(422, "invalid_code");
    sendJson(res, 200, result);
}

// Creates an unverified account and mails its code; the client is not signed in until verify
// succeeds. Email and mobile are normalised before the lookups and the insert, so differences in
// case or surrounding spaces cannot make a second account for one email.
void AuthController::registerUser(const httplib::Request& req, httplib::Response& res,
                                  const Caller&) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto first = f.text("first_name", true, 100);
    const auto last = f.text("last_name", true, 100);
    const auto mobileIn = f.text("mobile", true, 32);
    const auto emailIn = f.text("email", true, 254);
    const auto password = f.text("password", true, 4096);
    const auto locale = f.text("locale", false, 10);
    std::string mobile, email;
    if (mobileIn) {
        mobile = normaliseMobile(*mobileIn);
        if (!isMobile(mobile)) f.add("mobile", "The mobile must be a valid Iranian mobile number.");
    }
    if (emailIn) {
        email = toLower(trim(*emailIn));
        if (!isEmail(email)) f.add("email", "The email must be a valid email address.");
    }
    auth_.checkPassword(f, password);
    // Values that already failed their format check are not looked up, so a field gets one error
    // at most from the two tests.
    auto checkTaken = [&] {
        if (!f.hasError("mobile") && mobileIn && ctx.store.userByMobile(mobile))
            f.add("mobile", "The mobile has already been taken.");
        if (!f.hasError("email") && emailIn && ctx.store.userByEmail(email))
            f.add("email", "The email has already been taken.");
    };
    // This early pass reports taken values along with the other field errors and avoids a costly
    // hash for a request that must fail anyway.
    ctx.store.transaction(checkTaken);
    f.check();
    const auto passwordHash = auth_.hash(*password);
    User user;
    std::optional<std::string> code;
    ctx.store.transaction([&] {
        checkTaken();  // again: another registration may have won meanwhile
        // Throws out of the transaction before the insert when a value was taken during hashing.
        f.check();
        user.email = email;
        user.mobile = mobile;
        user.firstName = trim(*first);
        user.lastName = trim(*last);
        // A missing or blank locale falls back to "fa".
        user.locale = locale && !trim(*locale).empty() ? trim(*locale) : "fa";
        user.passwordHash = passwordHash;
        user.createdMs = ctx.now();
        // The id must be set before issueCode, which gets the user to attach the code to.
        user.id = ctx.store.insertUser(user);
        code = auth_.issueCode(user, "verify");
    });
    // The code just mailed starts the resend window for this client only: a stranger asking
    // to resend to the address gets the answer of an unknown address.
    auth_.noteMailSent("verify", email, auth_.clientAddress(req));
    if (code) auth_.mail(user, "verify", *code);
    sendJson(res, 201, Json{{"message", "verification_sent"}});
}

// Confirms an address with the mailed code and signs the user in without asking for the password.
// An unknown address and a wrong code both end in invalid_code.
void AuthController::verify(const httplib::Request& req, httplib::Response& res, const Caller&) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto email = f.text("email", true);
    const auto code = f.text("code", true, 16);
    f.check();
    bool ok = false;
    bool disabled = false;
    User user;
    Json result;
    ctx.store.transaction([&] {
        auto u = ctx.store.userByEmail(toLower(trim(*email)));
        if (!u) return;
        user = *u;
        ok = auth_.consumeCode(req, user.id, "verify", *code);
        if (!ok) return;
        user.verified = true;
        ctx.store.updateUser(user);
        // The address is confirmed even for a disabled account, but no sign-in result is made.
        // Returning instead of throwing lets the verified flag and the used code be committed; the
        // refusal follows outside.
        if (user.disabled) {
            disabled = true;
            return;
        }
        result = auth_.authResult(user);
    });
    if (!ok) fail(422, "invalid_code");
    if (disabled) failDisabled(user);
    sendJson(res, 200, result);
}

void AuthController::resend(const httplib::Request& req, httplib::Response& res, const Caller&) {
    // Unknown or already verified addresses get the same answer, so nothing is revealed.
    mailCodeTo(req, res, "verify", [](const User& u) { return !u.verified; });
}

// Unverified accounts may ask too, since a reset code proves the address as well. A disabled
// account gets the usual answer but no mail.
void AuthController::forgot(const httplib::Request& req, httplib::Response& res, const Caller&) {
    mailCodeTo(req, res, "reset", [](const User& u) { return !u.disabled; });
}

// Shared by resend and forgot. The purpose selects the kind of code, and eligible decides silently
// whether the account gets one: the reply is code_sent with or without a mail.
void AuthController::mailCodeTo(const httplib::Request& req, httplib::Response& res,
                                const std::string& purpose,
                                const std::function<bool(const User&)>& eligible) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto emailIn = f.text("email", true, 254);
    if (emailIn && !isEmail(toLower(trim(*emailIn))))
        f.add("email", "The email must be a valid email address.");
    f.check();
    const auto email = toLower(trim(*emailIn));
    // Asked before the account lookup, so that a refusal and its waiting time do not depend on
    // whether the address is registered.
    if (int64_t wait = 0; !auth_.mailAllowed(purpose, email, auth_.clientAddress(req), &wait))
        AuthService::failTooMany(wait);
    std::optional<std::string> code;
    std::optional<User> user;
    ctx.store.transaction([&] {
        user = ctx.store.userByEmail(email);
        if (!user || !eligible(*user)) return;
        // Nothing new after a restart within the window: the code mailed before still counts.
        code = auth_.issueCode(*user, purpose);
    });
    if (code) auth_.mail(*user, purpose, *code);
    sendJson(res, 200, Json{{"message", "code_sent"}});
}

// Sets a new password with a mailed code, in two transactions with the slow hash between them. The
// first uses up the code; if the second fails, the user has to request a new one.
void AuthController::reset(const httplib::Request& req, httplib::Response& res, const Caller&) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto email = f.text("email", true);
    const auto code = f.text("code", true, 16);
    const auto password = f.text("password", true, 4096);
    auth_.checkPassword(f, password);
    f.check();
    bool ok = false;
    std::optional<User> user;
    ctx.store.transaction([&] {
        user = ctx.store.userByEmail(toLower(trim(*email)));
        if (user) ok = auth_.consumeCode(req, user->id, "reset", *code);
    });
    // Only a valid code earns the account's state, the disable reason included.
    if (!ok) fail(422, "invalid_code");
    if (user->disabled) failDisabled(*user);
    const auto passwordHash = auth_.hash(*password);
    Json result;
    ctx.store.transaction([&] {
        // A fresh copy, because the account may have changed or been deleted during hashing;
        // saving the earlier one would overwrite newer values.
        auto u = ctx.store.userById(user->id);
        if (!u) fail(422, "invalid_code");
        u->passwordHash = passwordHash;
        u->verified = true;  // the code proved the address
        ctx.store.updateUser(*u);
        // Existing sessions end because the old password may be known to others. This must come
        // before authResult, or a token made there would be deleted as well.
        ctx.store.deleteTokensOfUser(u->id, "");
        result = auth_.authResult(*u);
    });
    sendJson(res, 200, result);
}

// ---- profile ---------------------------------------------------------------------------

void AuthController::updateMe(const httplib::Request& req, httplib::Response& res,
                              const Caller& caller) {
    const auto& auth = caller;
    const Json body = parseBody(req);
    Fields f(body);
    User u = auth.user;
    // A name is required only when its key is present: leaving the key out keeps the old name,
    // while sending it empty is an error.
    if (auto v = f.text("first_name", f.has("first_name"), 100)) u.firstName = trim(*v);
    if (auto v = f.text("last_name", f.has("last_name"), 100)) u.lastName = trim(*v);
    if (auto v = f.text("mobile", f.has("mobile"), 32)) {
        u.mobile = normaliseMobile(*v);
        if (!isMobile(u.mobile))
            f.add("mobile", "The mobile must be a valid Iranian mobile number.");
    }
    if (auto v = f.text("locale", false, 10)) {
        if (trim(*v).empty())
            f.add("locale", "The locale field is required.");
        else
            u.locale = trim(*v);
    }
    // Unlike the names, the job title can be cleared: a present key without a value stores none.
    if (f.has("job_title")) {
        auto v = f.text("job_title", false, 150);
        if (!f.hasError("job_title")) u.jobTitle = v ? std::optional(trim(*v)) : std::nullopt;
    }
    // An absent key leaves the target alone, a null or blank value clears it, and a value with an
    // error leaves it unchanged until check reports the error.
    auto bank = [&](const char* key, std::optional<std::string>& target, size_t maxChars) {
        if (!f.has(key)) return;
        auto v = f.text(key, false, maxChars);
        if (f.hasError(key)) return;
        target = v && !trim(*v).empty() ? std::optional(trim(*v)) : std::nullopt;
    };
    bank("bank_holder_name", u.bankHolderName, 150);
    bank("bank_name", u.bankName, 150);
    bank("bank_card_number", u.bankCardNumber, 64);
    bank("bank_sheba", u.bankSheba, 64);
    // Tests the value the account would end up with, so a stored number is checked again even when
    // the request does not mention it.
    if (u.bankCardNumber) {
        const auto digits = latinDigits(*u.bankCardNumber);
        if (digits.size() != 16 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            f.add("bank_card_number", "The card number must have 16 digits.");
        else
            u.bankCardNumber = digits;
    }
    // Spaces are dropped and letters raised before the test, so "ir12 3456" is compared as
    // "IR123456". The prefix is optional in the pattern: the stored value has 26 characters with
    // it and 24 without.
    if (u.bankSheba) {
        std::string s;
        for (char c : latinDigits(*u.bankSheba))
            if (c != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        static const std::regex re("^(IR)?[0-9]{24}$");
        if (!std::regex_match(s, re))
            f.add("bank_sheba", "The Sheba number must be IR followed by 24 digits.");
        else
            u.bankSheba = s;
    }
    f.check();
    ctx.store.transaction([&] {
        // The lookup is needed only for a changed number. It shares the transaction with the
        // update, so a number found taken leaves the account as it was.
        if (u.mobile != auth.user.mobile) {
            auto other = ctx.store.userByMobile(u.mobile);
            if (other && other->id != u.id)
                failFields(Json{{"mobile", {"The mobile has already been taken."}}});
        }
        ctx.store.updateUser(u);
    });
    sendJson(res, 200, Json{{"user", profileJson(u)}});
}

// Deletes the account after the password is confirmed again; a valid token alone is not enough.
void AuthController::deleteMe(const httplib::Request& req, httplib::Response& res,
                              const Caller& caller) {
    const auto& auth = caller;
    const Json body = parseBody(req);
    Fields f(body);
    const auto password = f.text("password", true, 4096);
    f.check();
    if (!crypto::verifyPassword(auth.user.passwordHash, *password)) fail(422, "invalid_password");
    ctx.store.transaction([&] { ctx.store.deleteUser(auth.user.id); });
    // The rows are already gone here, so a failure to remove files is logged and the client is
    // still told that the account was deleted.
    if (!ctx.files.removeAll(accountFilesPrefix(auth.user.id)))
        logLine("could not remove files of deleted account " + std::to_string(auth.user.id));
    sendJson(res, 200, Json{{"message", "account_deleted"}});
}

// Replaces the password after checking the current one. The hash is made before the transaction,
// and the account is then read again so that only the password differs from what is stored.
void AuthController::changePassword(const httplib::Request& req, httplib::Response& res,
                                    const Caller& caller) {
    const auto& auth = caller;
    const Json body = parseBody(req);
    Fields f(body);
    const auto current = f.text("current_password", true, 4096);
    const auto password = f.text("password", true, 4096);
    auth_.checkPassword(f, password);
    f.check();
    if (!crypto::verifyPassword(auth.user.passwordHash, *current))
        fail(422, "invalid_current_password");
    const auto passwordHash = auth_.hash(*password);
    ctx.store.transaction([&] {
        auto u = ctx.store.userById(auth.user.id);
        if (!u) fail(401, "unauthenticated");
        u->passwordHash = passwordHash;
        ctx.store.updateUser(*u);
        // Every other session ends; this one stays signed in.
        ctx.store.deleteTokensOfUser(u->id, auth.tokenHash);
        // A reset code mailed earlier must not be able to replace the new password.
        ctx.store.deleteCode(u->id, "reset");
    });
    sendJson(res, 200, Json{{"message", "password_changed"}});
}

// Turns the mailed sign-in code on or off. Both directions need the password, so an open session
// alone cannot switch the protection off.
void AuthController::twoFactor(const httplib::Request& req, httplib::Response& res,
                               const Caller& caller) {
    const auto& auth = caller;
    const Json body = parseBody(req);
    Fields f(body);
    const auto enabled = f.boolean("enabled", true);
    const auto password = f.text("password", true, 4096);
    f.check();
    if (!crypto::verifyPassword(auth.user.passwordHash, *password)) fail(422, "invalid_password");
    User u;
    ctx.store.transaction([&] {
        auto current = ctx.store.userById(auth.user.id);
        if (!current) fail(401, "unauthenticated");
        // Starts from the stored account, not the caller's copy, so other fields changed meanwhile
        // survive; the same object then supplies the reply.
        u = *current;
        u.twoFactorEnabled = *enabled;
        ctx.store.updateUser(u);
    });
    sendJson(res, 200, Json{{"user", profileJson(u)}});
}

// Ties paths to handlers. The lambdas keep this controller's address, so it must outlive the
// router.
void AuthController::mount(Router& router) {
    using R = const HttpRequest&;
    using W = HttpResponse&;
    using C = const Caller&;
    const auto open = Access::open;
    const auto signedIn = Access::signedIn;
    const size_t json = limits::kSmallBodyBytes;
    // The body limit follows from the access: open routes get 32 KiB and signed-in ones 64 KiB,
    // both applied before the handler runs.
    auto add = [&](const char* method, const char* path, Access access,
                   void (AuthController::*handler)(R, W, C)) {
        router.add({method,
                    path,
                    access,
                    access == Access::open ? limits::kSignInBodyBytes : json,
                    [this, handler](R q, W s, C c) { (this->*handler)(q, s, c); },
                    {}});
    };
    add("POST", "auth/login", open, &AuthController::login);
    add("POST", "auth/login/verify", open, &AuthController::loginVerify);
    add("POST", "auth/register", open, &AuthController::registerUser);
    add("POST", "auth/verify", open, &AuthController::verify);
    add("POST", "auth/resend", open, &AuthController::resend);
    add("POST", "auth/forgot", open, &AuthController::forgot);
    add("POST", "auth/reset", open, &AuthController::reset);
    router.add({"POST",
                "auth/logout",
                signedIn,
                json,
                [this](R, W s, C c) {
                    // Deletes just the token that made this request; sessions on other devices go
                    // on.
                    ctx.store.transaction([&] { ctx.store.deleteToken(c.tokenHash); });
                    sendJson(s, 200, Json{{"message", "logged_out"}});
                },
                {}});
    // Answers from the account loaded during authentication, with no further store access.
    router.add({"GET",
                "me",
                signedIn,
                json,
                [](R, W s, C c) {
                    sendJson(s, 200, Json{{"user", profileJson(c.user)}});
                },
                {}});
    add("PUT", "me", signedIn, &AuthController::updateMe);
    add("DELETE", "me", signedIn, &AuthController::deleteMe);
    add("POST", "me/password", signedIn, &AuthController::changePassword);
    add("POST", "me/two-factor", signedIn, &AuthController::twoFactor);
}

}  // namespace zs
