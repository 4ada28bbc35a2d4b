#include "admin.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "clock.h"
#include "crypto.h"
#include "open_storage.h"
#include "seed.h"
#include "validation.h"

using namespace zs::validation;
using Json = nlohmann::ordered_json;

namespace zs {

namespace {

const char* kUsage = R"(usage: zelvant-server admin --db PATH|URI [--data DIR] <command> [options]
commands:
  create-user --email E --password P --first-name F --last-name L --mobile M [--locale fa]
              [--fast-hash]               create a verified account
  disable --email E [--reason TEXT]       disable an account (its sessions end at once)
  enable --email E                        enable a disabled account
  storage-limit --email E --bytes N|unlimited|default
  tokens --email E                        list the account's sign-in tokens (id, created,
                                          last used)
  revoke-token --email E --id ID|all      end one session (by the id tokens lists) or all
  reply --ticket ID --body TEXT           reply to a ticket as support
  set-meta [--latest-version V] [--force-update true|false] [--update-message TEXT]
           [--link KEY=URL]... [--clear-links]
  take-mail [--limit N]                   print the waiting code mails (at most N, 100) as
                                          JSON lines, oldest first, and remove them
  seed-demo --email E --password P [--first-name F --last-name L --mobile M] [--fast-hash]
                                          create (if missing) and fill a demo account
  seed-large --email E --password P [--records N] [--fast-hash]
                                          create an account filled with N (100000) records
                                          of the demo's shapes, spread over six years
)";

// The command line after sorting. A value option given twice keeps its last value, --link keeps
// all its values in order, and options without a value are listed in flags.
struct Args {
    std::map<std::string, std::string> values;
    std::vector<std::string> links;
    std::vector<std::string> flags;
    bool has(const std::string& k) const { return values.count(k) > 0; }
    // The fallback is used just when the option is absent: an option given with an empty value
    // returns the empty text.
    std::string get(const std::string& k, const std::string& fallback = "") const {
        auto it = values.find(k);
        return it == values.end() ? fallback : it->second;
    }
    bool flag(const std::string& k) const {
        return std::find(flags.begin(), flags.end(), k) != flags.end();
    }
};

// Returns 2 so that callers can write return usage(...). An empty error prints the help text
// alone, as for the help command.
int usage(const std::string& error) {
    if (!error.empty()) std::cerr << "error: " << error << "\n";
    std::cerr << kUsage;
    return 2;
}

// Validates and inserts a verified account; returns its id or 0 after printing the problem.
int64_t createUser(Storage& store, const Args& a, bool fast, Clock& clock) {
    const auto email = toLower(trim(a.get("email")));
    const auto mobile = normaliseMobile(a.get("mobile"));
    const auto password = a.get("password");
    // The comma operator prints the message and then makes 0 the returned value, which callers
    // take as "no account created".
    if (!isEmail(email)) return std::cerr << "error: invalid --email\n", 0;
    if (!isMobile(mobile)) return std::cerr << "error: invalid --mobile (09xxxxxxxxx)\n", 0;
    // The length is counted in code points, so eight Persian letters are enough although they take
    // more than eight bytes.
    if (codePoints(password) < 8) return std::cerr << "error: --password needs 8 characters\n", 0;
    if (trim(a.get("first-name")).empty() || trim(a.get("last-name")).empty())
        return std::cerr << "error: --first-name and --last-name are required\n", 0;
    User u;
    u.email = email;
    u.mobile = mobile;
    u.firstName = trim(a.get("first-name"));
    u.lastName = trim(a.get("last-name"));
    u.locale = a.get("locale", "fa");
    u.passwordHash = crypto::hashPassword(password, fast);
    u.verified = true;
    u.createdMs = clock.nowMs();
    int64_t id = 0;
    // The duplicate check and the insert share one transaction. If the e-mail or mobile is taken,
    // the callback returns early and id keeps its 0.
    store.transaction([&] {
        if (store.userByEmail(email) || store.userByMobile(mobile)) return;
        id = store.insertUser(u);
    });
    if (!id) std::cerr << "error: the e-mail or mobile is already registered\n";
    return id;
}

// A sample account (demo or large seed): the demo person unless the arguments name another.
int64_t createSampleUser(Storage& store, const Args& a, bool fast, Clock& clock) {
    // Works on a copy so that the caller's arguments stay as typed. E-mail and password have no
    // default here and createUser refuses the account without valid ones. The default mobile is
    // fixed, so a second sample account in the same database needs its own --mobile.
    Args withDefaults = a;
    if (!a.has("first-name")) withDefaults.values["first-name"] = "سارا";
    if (!a.has("last-name")) withDefaults.values["last-name"] = "رحیمی";
    if (!a.has("mobile")) withDefaults.values["mobile"] = "09120000000";
    return createUser(store, withDefaults, fast, clock);
}

}  // namespace

int runAdmin(const std::vector<std::string>& argv) {
    Args a;
    std::string command;
    for (size_t i = 0; i < argv.size(); ++i) {
        const auto& arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            const auto key = arg.substr(2);
            if (key == "fast-hash" || key == "clear-links") {
                a.flags.push_back(key);
                continue;
            }
            if (i + 1 >= argv.size()) return usage("missing value for " + arg);
            if (key == "link")
                a.links.push_back(argv[++i]);
            else
                a.values[key] = argv[++i];
        } else if (command.empty()) {
            command = arg;
        } else {
            return usage("unexpected argument " + arg);
        }
    }
    if (command.empty() || command == "help") return usage("");
    if (!a.has("db")) return usage("--db is required");
    if (!crypto::init()) return std::cerr << "error: libsodium failed to start\n", 1;

    Clock clock;
    try {
        const auto opened = openStorage(a.get("db"), 1);
        Storage& store = *opened;
        const bool fast = a.flag("fast-hash");
        if (command == "create-user") {
            const auto id = createUser(store, a, fast, clock);
            if (!id) return 1;
            std::cout << "created account " << id << " <" << toLower(trim(a.get("email"))) << ">\n";
            return 0;
        }
        if (command == "disable" || command == "enable" || command == "storage-limit") {
            const auto email = toLower(trim(a.get("email")));
            bool found = false;
            std::string error;
            store.transaction([&] {
                auto u = store.userByEmail(email);
                if (!u) return;
                found = true;
                if (command == "disable") {
                    u->disabled = true;
                    u->disabledReason = trim(a.get("reason"));
                    // Tokens stay, so the program's next call hears 403 "account_disabled" with the
                    // reason (and shows it) rather than an anonymous 401.
                } else if (command == "enable") {
                    u->disabled = false;
                    u->disabledReason.clear();
                } else {
                    const auto bytes = a.get("bytes");
                    if (bytes == "unlimited")
                        u->storageLimit = -1;
                    else if (bytes == "default")
                        u->storageLimit.reset();
                    else if (!bytes.empty() &&
                             bytes.find_first_not_of("0123456789") == std::string::npos)
                        u->storageLimit = std::stoll(bytes);
                    else
                        error = "--bytes must be a number, unlimited or default";
                }
                if (error.empty()) store.updateUser(*u);
            });
            if (!found) return std::cerr << "error: no account " << email << "\n", 1;
            if (!error.empty()) return usage(error);
            std::cout << command << ": " << email << "\n";
            return 0;
        }
        if (command == "tokens" || command == "revoke-token") {
            const auto email = toLower(trim(a.get("email")));
            const auto id = trim(a.get("id"));
            if (command == "revoke-token" && id.empty()) return usage("--id is required");
            std::optional<User> user;
            std::vector<TokenInfo> tokens;
            int revoked = 0;
            store.transaction([&] {
                user = store.userByEmail(email);
                if (!user) return;
                tokens = store.tokensOfUser(user->id);
                if (command != "revoke-token") return;
                for (const auto& t : tokens)
                    if (id == "all" || t.hash.rfind(id, 0) == 0) {
                        store.deleteToken(t.hash);
                        ++revoked;
                    }
            });
            if (!user) return std::cerr << "error: no account " << email << "\n", 1;
            if (command == "tokens") {
                // The id is the start of the token's hash: enough to name it, useless to sign in.
                for (const auto& t : tokens)
                    std::cout << t.hash.substr(0, 12) << "  created " << isoUtc(t.createdMs)
                              << "  last used " << isoUtc(t.lastUsedMs) << "\n";
                return 0;
            }
            if (revoked == 0) return std::cerr << "error: no token " << id << "\n", 1;
            std::cout << "revoked " << revoked << " token(s) of " << email << "\n";
            return 0;
        }
        if (command == "reply") {
            const auto idText = a.get("ticket");
            const auto body = trim(a.get("body"));
            if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos ||
                idText.size() > 18)
                return usage("--ticket must be a ticket number");
            if (body.empty()) return usage("--body is required");
            bool found = false;
            store.transaction([&] {
                auto t = store.ticket(std::stoll(idText));
                if (!t) return;
                found = true;
                TicketMessage m{0, t->id, true, body, clock.nowMs(), false, {}};
                store.insertTicketMessage(m);
                t->status = "answered";
                t->lastMessageMs = m.createdMs;
                store.updateTicket(*t);
            });
            if (!found) return std::cerr << "error: no ticket " << idText << "\n", 1;
            std::cout << "replied to ticket " << idText << "\n";
            return 0;
        }
        if (command == "set-meta") {
            if (a.has("force-update") && a.get("force-update") != "true" &&
                a.get("force-update") != "false")
                return usage("--force-update must be true or false");
            Json links = Json::object();
            for (const auto& l : a.links) {
                const auto eq = l.find('=');
                if (eq == std::string::npos || eq == 0) return usage("--link needs KEY=URL");
                links[l.substr(0, eq)] = l.substr(eq + 1);
            }
            store.transaction([&] {
                if (a.has("latest-version"))
                    store.setSetting("meta.latest_version", a.get("latest-version"));
                if (a.has("force-update"))
                    store.setSetting("meta.force_update", a.get("force-update"));
                if (a.has("update-message"))
                    store.setSetting("meta.update_message", a.get("update-message"));
                if (!a.links.empty() || a.flag("clear-links")) {
                    Json merged = Json::object();
                    if (!a.flag("clear-links"))
                        if (auto old = store.setting("meta.links")) {
                            auto parsed = Json::parse(*old, nullptr, false);
                            if (parsed.is_object()) merged = parsed;
                        }
                    for (auto& [k, v] : links.items()) merged[k] = v;
                    store.setSetting("meta.links", merged.dump());
                }
            });
            std::cout << "app/meta updated\n";
            return 0;
        }
        if (command == "take-mail") {
            const auto limitText = a.get("limit", "100");
            if (limitText.empty() || limitText.size() > 6 ||
                limitText.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(limitText) < 1)
                return usage("--limit must be 1 to 999999");
            std::vector<Mail> mails;
            store.transaction([&] { mails = store.takeMails(std::stoi(limitText)); });
            for (const auto& m : mails)
                std::cout << Json{{"at", m.at}, {"to", m.to}, {"purpose", m.purpose},
                                  {"code", m.code}}
                                 .dump()
                          << "\n";
            return 0;
        }
        if (command == "seed-large") {
            const auto email = toLower(trim(a.get("email")));
            int records = 100000;
            try {
                records = std::stoi(a.get("records", "100000"));
            } catch (const std::exception&) {
                return usage("--records must be a number");
            }
            if (records < 1 || records > 10000000) return usage("--records must be 1 to 10000000");
            std::optional<User> existing;
            store.transaction([&] { existing = store.userByEmail(email); });
            if (existing) {
                std::cerr << "error: account already exists: " << email << "\n";
                return 1;
            }
            const auto id = createSampleUser(store, a, fast, clock);
            if (!id) return 1;
            int count = 0;
            store.transaction([&] { count = seedLargeData(store, id, clock.nowMs(), records); });
            std::cout << "account " << email << " seeded with " << count << " records\n";
            return 0;
        }
        if (command == "seed-demo") {
            const auto email = toLower(trim(a.get("email")));
            std::optional<User> existing;
            store.transaction([&] { existing = store.userByEmail(email); });
            if (existing) {
                std::cout << "demo account already exists: " << email << "\n";
                return 0;
            }
            const auto id = createSampleUser(store, a, fast, clock);
            if (!id) return 1;
            int count = 0;
            store.transaction([&] {
                auto u = store.userById(id);
                u->jobTitle = "طراح رابط کاربری و توسعه‌دهنده وب";
                u->bankHolderName = u->firstName + " " + u->lastName;
                u->bankName = "بانک ملت";
                u->bankCardNumber = "6104337812345678";
                u->bankSheba = "IR120120000000003123456789";
                store.updateUser(*u);
                count = seedDemoData(store, id, clock.nowMs());
            });
            std::cout << "demo account " << email << " seeded with " << count << " records\n";
            return 0;
        }
        return usage("unknown command " + command);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace zs
