/*
 * Serves the account API over HTTP: sign-in, profile, record sync, attachments, support tickets
 * and app information. A request passes the size check before routing, then the wrapper put around
 * its handler, which turns thrown errors into JSON answers. Handlers check the bearer token,
 * validate the body through a field reader, work in storage transactions and send JSON. Files live
 * on disk under a folder per user while their records live in storage. Sign-in failures and mail
 * requests are also counted in memory, each map under its own mutex. A server must be bound before
 * it listens.
 */
#include "api_server.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>

#include <zlib.h>

#include "crypto.h"
#include "validation.h"

namespace fs = std::filesystem;
using namespace zs::validation;

namespace zs {

// Root of one user's files, with attachments and ticket images in subfolders. Deleting an account
// removes this whole folder, so nothing shared between users belongs in it.
std::string dataPath(const ServerConfig& config, int64_t userId) {
    return (fs::path(config.dataDir) / "users" / std::to_string(userId)).string();
}

namespace {

// The position of a name is its slot in the lists built by sync and sets the order of collections
// in the answer. The length must be raised with each new name: with a length too large, the spare
// entries would be null and collectionIndex would compare against them.
constexpr std::array<const char*, 13> kCollections = {
    "clients",          "projects", "milestones",    "tasks",    "time_entries",   "invoices",
    "payment_records",  "notes",    "scope_changes", "expenses", "ledger_entries", "ledger_rules",
    "project_templates"};

int collectionIndex(const std::string& name) {
    for (size_t i = 0; i < kCollections.size(); ++i)
        if (name == kCollections[i]) return static_cast<int>(i);
    return -1;
}

// Raised by a route to answer with an error; the body always carries "message".
struct HttpError {
    int status;
    Json body;
};

[[noreturn]] void fail(int status, const std::string& message) {
    throw HttpError{status, Json{{"message", message}}};
}

[[noreturn]] void failFields(const Json& errors) {
    throw HttpError{422, Json{{"message", "validation_failed"}, {"errors", errors}}};
}

void sendJson(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    // Invalid UTF-8 is replaced while writing. With the default setting dump would throw, and a
    // bad byte in a stored text would turn the answer into an error.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// Whether the client lists gzip among the codings it accepts (and has not refused it with q=0).
bool acceptsGzip(const httplib::Request& req) {
    // Splits the header at commas, lowers each item and removes its spaces. For "br, GZIP; q=0.5"
    // the second item becomes gzip;q=0.5, whose name matches and whose weight is above 0, so the
    // answer is true. With q=0 it is false.
    const std::string accepted = req.get_header_value("Accept-Encoding");
    size_t at = 0;
    while (at < accepted.size()) {
        size_t end = accepted.find(',', at);
        if (end == std::string::npos) end = accepted.size();
        std::string item = accepted.substr(at, end - at);
        at = end + 1;
        std::transform(item.begin(), item.end(), item.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
        const size_t semi = item.find(';');
        if (item.substr(0, semi) != "gzip" && item.substr(0, semi) != "x-gzip") continue;
        const size_t q = item.find(";q=");
        return q == std::string::npos || std::strtod(item.c_str() + q + 3, nullptr) > 0;
    }
    return false;
}

// One pass of zlib's fastest level over the whole body: a few milliseconds for a page of 1,000
// records, where the library's own compression took about half a second.
std::optional<std::string> gzipFast(const std::string& body) {
    z_stream z{};
    // Adding 16 to the 15 window bits tells zlib to write a gzip header and trailer in place of
    // its own format.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the largest size the result can have, so a single deflate call with
    // Z_FINISH has room to end the stream. The text is cut to the written size afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    const size_t written = out.size() - z.avail_out;
    deflateEnd(&z);
    // Without an ended stream there is no usable result; the caller then sends the body
    // uncompressed.
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

// A large JSON answer, compressed here when the client takes gzip. The content type carries a
// charset so that the library does not compress it a second time.
void sendLargeJson(const httplib::Request& req, httplib::Response& res, std::string body) {
    res.status = 200;
    constexpr size_t kWorthCompressing = 1024;
    // Short bodies gain little from compression. The upper bound keeps the size within the 32-bit
    // counters that gzipFast fills.
    if (body.size() >= kWorthCompressing && body.size() < (size_t(1) << 31) && acceptsGzip(req)) {
        if (auto packed = gzipFast(body)) {
            res.set_header("Content-Encoding", "gzip");
            // The answer depends on Accept-Encoding, and a cache between client and server has to
            // know that.
            res.set_header("Vary", "Accept-Encoding");
            res.set_content(std::move(*packed), "application/json; charset=utf-8");
            return;
        }
    }
    res.set_content(std::move(body), "application/json; charset=utf-8");
}

// Deepest bracket nesting outside strings; cheap enough for the large sync bodies.
int nestingDepth(const std::string& text) {
    // For {"a":[1]} the result is 2, while brackets inside a string count nothing. A backslash in
    // a string skips the next character, so an escaped quote does not end it. Whether the brackets
    // match is left to the parser.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

Json parseBody(const httplib::Request& req) {
    // An empty body counts as an empty object, so a route answers with its own missing-field
    // errors instead of invalid_json.
    if (trim(req.body).empty()) return Json::object();
    // Deep nesting is refused before parsing: later dumps and copies recurse per level.
    if (nestingDepth(req.body) > 64) fail(400, "json_too_deep");
    // With exceptions turned off, a syntax error gives a discarded value. A valid text that is not
    // an object, such as a list, is refused in the same way because Fields looks up keys.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) fail(400, "invalid_json");
    return body;
}

// Reads fields of a JSON body, collecting validation errors in the body's order.
class Fields {
public:
    explicit Fields(const Json& body) : body_(body) {}

    bool has(const char* key) const { return body_.contains(key); }

    // Null is treated like a missing key. A required text must hold more than white space, while
    // an optional one may be blank. The length is counted in code points on the text as sent, and
    // the value comes back untrimmed, so callers trim it where needed.
    std::optional<std::string> text(const char* key, bool required, size_t maxChars = 255) {
        auto it = body_.find(key);
        if (it == body_.end() || it->is_null()) {
            if (required) add(key, std::string("The ") + key + " field is required.");
            return std::nullopt;
        }
        if (!it->is_string()) {
            add(key, std::string("The ") + key + " must be a text.");
            return std::nullopt;
        }
        const auto value = it->get<std::string>();
        if (required && trim(value).empty()) {
            add(key, std::string("The ") + key + " field is required.");
            return std::nullopt;
        }
        if (codePoints(value) > maxChars) {
            add(key, std::string("The ") + key + " is too long.");
            return std::nullopt;
        }
        return value;
    }

    std::optional<bool> boolean(const char* key, bool required) {
        auto it = body_.find(key);
        if (it == body_.end() || it->is_null()) {
            if (required) add(key, std::string("The ") + key + " field is required.");
            return std::nullopt;
        }
        // Just JSON booleans pass: the text "true" and the number 1 are errors.
        if (!it->is_boolean()) {
            add(key, std::string("The ") + key + " must be true or false.");
            return std::nullopt;
        }
        return it->get<bool>();
    }

    void add(const std::string& key, const std::string& text) {
        // A key maps to a list, so one field can carry more than one message.
        if (!errors_.contains(key)) errors_[key] = Json::array();
        errors_[key].push_back(text);
    }
    bool hasError(const std::string& key) const { return errors_.contains(key); }
    void check() const {
        if (!errors_.empty()) failFields(errors_);
    }

private:
    const Json& body_;
    Json errors_ = Json::object();
};

Json profileJson(const User& u) {
    // Unset texts are sent as null, so the keys are present in each profile. The password hash and
    // the account's disabled state are left out.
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

[[noreturn]] void failDisabled(const User& u) {
    Json body{{"message", "account_disabled"}};
    // The reason key is present just when an operator gave one that is not blank.
    if (!trim(u.disabledReason).empty()) body["reason"] = u.disabledReason;
    throw HttpError{403, body};
}

std::string lowerExt(const std::string& name) {
    // Takes the part after the last dot, so a.tar.GZ gives gz. A name without a dot gives an empty
    // text, which the lookups that use it do not contain.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    return toLower(name.substr(dot + 1));
}

std::string mimeForExt(const std::string& ext) {
    static const std::map<std::string, std::string> types = {
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"heic", "image/heic"},
        {"heif", "image/heif"},
        {"svg", "image/svg+xml"},
        {"pdf", "application/pdf"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"zip", "application/zip"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"mp3", "audio/mpeg"},
        {"mp4", "video/mp4"},
        {"json", "application/json"}};
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Executables and scripts are refused by name, by declared type and by their first bytes.
bool isBlockedFile(const std::string& name, const std::string& mime, const std::string& bytes) {
    static const std::set<std::string> exts = {
        "exe", "dll", "com", "bat", "cmd", "msi", "msp",   "scr", "pif", "cpl",  "ps1", "psm1",
        "vbs", "vbe", "js",  "jse", "wsf", "wsh", "hta",   "jar", "sh",  "bash", "zsh", "csh",
        "ksh", "run", "app", "apk", "elf", "so",  "dylib", "lnk", "reg", "deb",  "rpm"};
    static const std::set<std::string> mimes = {
        "application/x-msdownload", "application/x-msdos-program",
        "application/x-executable", "application/x-sh",
        "application/x-bat",        "application/x-msi",
        "application/java-archive", "application/vnd.microsoft.portable-executable",
        "text/x-shellscript",       "application/x-elf",
        "application/javascript",   "text/javascript"};
    if (exts.count(lowerExt(name)) || mimes.count(toLower(mime))) return true;
    // Compares the first bytes with a signature; content shorter than the signature does not
    // match. The signatures are those of Windows programs, ELF files, scripts with an interpreter
    // line, and Mach-O files of 32 and 64 bits in both byte orders. The ELF text is split because
    // the E would otherwise be read as part of the hex escape.
    auto starts = [&](std::string_view magic) {
        return bytes.size() >= magic.size() &&
               std::string_view(bytes).substr(0, magic.size()) == magic;
    };
    using namespace std::string_view_literals;
    return starts("MZ"sv) ||
           starts(
               "\x7f"
               "ELF"sv) ||
           starts("#!"sv) || starts("\xfe\xed\xfa\xce"sv) || starts("\xfe\xed\xfa\xcf"sv) ||
           starts("\xce\xfa\xed\xfe"sv) || starts("\xcf\xfa\xed\xfe"sv);
}

// A file name safe to send back in a header: no control characters or quotes.
std::string headerSafeName(const std::string& name) {
    std::string out;
    // Bytes of 0x80 and above are kept, so a Persian name goes out as its UTF-8 bytes. If nothing
    // remains, the name becomes "file".
    for (unsigned char c : name)
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7f) out += static_cast<char>(c);
    return out.empty() ? "file" : out;
}

// Writes the bytes next to the target and renames, so a crash never leaves half a file.
void writeFileAtomic(const fs::path& target, const std::string& bytes, fs::path& tempOut) {
    // Just the temporary file is written here; the caller renames it to the target or removes it.
    // tempOut is the caller's handle for both. The file sits in the target's own folder, because a
    // rename replaces a file in one step just within one file system.
    fs::create_directories(target.parent_path());
    tempOut = target;
    tempOut += ".tmp-" + crypto::newToken().substr(0, 12);
    std::ofstream out(tempOut, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may fail to reach the disk as late as close, so the stream is tested after
    // it.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + tempOut.string());
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A record whose file is gone gives the same 404 as a missing record.
    if (!in) throw HttpError{404, Json{{"message", "not_found"}}};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins the record as text. The payload must already be valid JSON, since it goes in as it is;
// this spares sync from parsing each stored payload.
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

[[noreturn]] void failFileTooLarge(int64_t maxBytes) {
    throw HttpError{422, Json{{"message", "file_too_large"},
                              {"errors",
                               {{"file",
                                 {"The file may not be greater than " +
                                  std::to_string(maxBytes / 1024) + " kilobytes."}}}}}};
}

// Length of wireRecord(...) without building it.
size_t wireRecordSize(const std::string& uuid, const std::string& payload, int64_t updatedMs,
                      bool deleted) {
    // minus the "0" stamp and the "false"
    static const size_t fixed = wireRecord("", "", 0, false).size() - 1 - 5;
    // The fixed part is 53 characters for the empty record, less 6 for its stamp and flag, so 47.
    // A 36-character uuid with the payload {}, a 13-digit stamp and deleted false gives 47 + 36 +
    // 2 + 13 + 5 = 103.
    return fixed + uuid.size() + payload.size() + std::to_string(updatedMs).size() +
           (deleted ? 4 : 5);
}

}  // namespace

// The state behind ApiServer. Handlers and callbacks capture this, so the object must stay at one
// address; ApiServer keeps it behind a pointer. Storage, clock and mailer are references and must
// outlive it.
struct ApiServer::Impl {
    Storage& store;
    ServerConfig config;
    Clock& clock;
    Mailer& mailer;
    std::unique_ptr<httplib::Server> http;
    std::string dummyHash;  // verified against when the account does not exist, for even timing
    std::vector<std::regex> knownPaths;

    Impl(Storage& s, ServerConfig c, Clock& cl, Mailer& m)
        : store(s), config(std::move(c)), clock(cl), mailer(m) {
        // The certificate and the key must be given together. With neither, the server speaks
        // plain HTTP; a pair that cannot be used stops construction instead of falling back to it.
        if (config.tlsCert.empty() != config.tlsKey.empty())
            throw std::runtime_error("TLS needs both a certificate and a key");
        if (config.tlsCert.empty()) {
            http = std::make_unique<httplib::Server>();
        } else {
            auto tls = std::make_unique<httplib::SSLServer>(config.tlsCert.c_str(), config.tlsKey.c_str());
            if (!tls->is_valid())
                throw std::runtime_error("cannot use the TLS certificate " + config.tlsCert + " and key " +
                                         config.tlsKey);
            http = std::move(tls);
        }
        // Made with the same hash setting as real passwords, so that a check against it costs as
        // much as one against a stored hash.
        dummyHash = crypto::hashPassword("not a password", config.fastHashes);
        routes();
    }

    int64_t now() const { return clock.nowMs(); }

    // ---- helpers -------------------------------------------------------------------------

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Up to 16 MiB a body is read even if its route does not allow that much; see the pre-routing
    // handler in routes.
    static constexpr size_t kReadAnywayBytes = 16 * 1024 * 1024;

    void refuseBody(const httplib::Request& q, httplib::Response& s) const {
        // An upload over the limit gets the same 422 with a field error as a file that is too
        // large. Other routes answer 413. The throw and catch reuse the body that failFileTooLarge
        // builds.
        if (q.path == "/api/v1/attachments" && q.method == "POST") {
            try {
                failFileTooLarge(config.maxFileBytes);
            } catch (const HttpError& e) {
                sendJson(s, e.status, e.body);
            }
        } else {
            sendJson(s, 413, Json{{"message", "payload_too_large"}});
        }
    }

    // Puts the size check and the error handling around each route. A handler can therefore stop
    // at any depth by throwing HttpError, and other exceptions are logged in full while the client
    // sees just server_error.
    Handler wrap(Handler h) {
        return [this, h](const httplib::Request& req, httplib::Response& res) {
            try {
                size_t size = req.body.size();
                // The parts of a multipart request arrive in req.files, so the body alone would
                // not show their size. Measuring here also covers requests that declared no
                // length.
                for (const auto& [name, part] : req.files) size += part.content.size();
                if (size > bodyLimit(req)) return refuseBody(req, res);
                h(req, res);
            } catch (const HttpError& e) {
                sendJson(res, e.status, e.body);
            } catch (const std::exception& e) {
                logLine(std::string("error: ") + e.what());
                sendJson(res, 500, Json{{"message", "server_error"}});
            }
        };
    }

    struct Auth {
        User user;
        std::string tokenHash;
    };

    // Bearer token check; must run inside a transaction.
    Auth authenticate(const httplib::Request& req) {
        const auto header = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        // The prefix is matched exactly, and a header with nothing after it fails. An unknown
        // token and a token whose user is gone give the same 401; a disabled account is told so,
        // as its token was valid.
        if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
            fail(401, "unauthenticated");
        const auto hash = crypto::sha256Hex(trim(header.substr(prefix.size())));
        const auto userId = store.tokenUser(hash);
        if (!userId) fail(401, "unauthenticated");
        auto user = store.userById(*userId);
        if (!user) fail(401, "unauthenticated");
        if (user->disabled) failDisabled(*user);
        return {*user, hash};
    }

    // Runs the check in a transaction of its own. The user it returns is a snapshot that may be
    // out of date in a later transaction, which is why changePassword and twoFactor load the
    // account again before they change it.
    Auth authed(const httplib::Request& req) {
        Auth a;
        store.transaction([&] { a = authenticate(req); });
        return a;
    }

    // Starts a session. Storage gets the hash, so this answer is the one place where the plain
    // token appears. Callers run it inside a transaction.
    Json authResult(const User& user) {
        const auto token = crypto::newToken();
        store.insertToken(crypto::sha256Hex(token), user.id, now());
        return Json{{"token", token}, {"user", profileJson(user)}};
    }

    // Issues a new code unless the last one is younger than the resend window.
    // Must run inside a transaction; returns the code to mail, or nothing when throttled.
    std::optional<std::string> issueCode(const User& user, const std::string& purpose) {
        // A code that was used up or expired and deleted leaves nothing to compare with, so the
        // next request gets a new one at once.
        if (auto old = store.code(user.id, purpose);
            old && now() - old->createdMs < limits::kResendWindowMs)
            return std::nullopt;
        const auto code = crypto::newCode();
        // Just the hash is stored, which is why the code has to be handed back for mailing. A new
        // code starts with no failed attempts.
        store.putCode(Code{user.id, purpose, crypto::sha256Hex(code), now(),
                           now() + limits::kCodeLifetimeMs, 0});
        return code;
    }

    void mail(const User& user, const std::string& purpose, const std::string& code) {
        mailer.sendCode(user.email, purpose, code, isoUtc(now()));
    }

    // Checks and consumes a code; a wrong guess counts against the code, which dies after the
    // last allowed attempt. Must run inside a transaction.
    bool consumeCode(int64_t userId, const std::string& purpose, const std::string& given) {
        // Returns false instead of throwing, so the routes raise invalid_code after the
        // transaction that stored the failed attempt has ended. The deadline is exclusive: a code
        // is dead at the very millisecond it expires.
        auto c = store.code(userId, purpose);
        if (!c) return false;
        if (now() >= c->expiresMs || c->attempts >= limits::kCodeAttempts) {
            store.deleteCode(userId, purpose);
            return false;
        }
        // The input is trimmed and its digits converted before hashing, because the hash of the
        // same code typed with other digits would differ. Deleting the code on success makes it
        // work once.
        if (crypto::equalConstantTime(c->codeHash, crypto::sha256Hex(latinDigits(trim(given))))) {
            store.deleteCode(userId, purpose);
            return true;
        }
        // The count goes up before the test, so the last allowed wrong guess deletes the code, and
        // earlier ones store the new count.
        if (++c->attempts >= limits::kCodeAttempts)
            store.deleteCode(userId, purpose);
        else
            store.putCode(*c);
        return false;
    }

    std::optional<User> userByEmailTx(const std::string& email) {
        std::optional<User> user;
        store.transaction([&] { user = store.userByEmail(toLower(trim(email))); });
        return user;
    }

    bool passwordMatches(const std::optional<User>& user, const std::string& password) {
        if (!user) {
            // The result is not used; the call is there to spend the same time as a real check, so
            // the answer time does not tell whether the address has an account.
            crypto::verifyPassword(dummyHash, password);
            return false;
        }
        return crypto::verifyPassword(user->passwordHash, password);
    }

    // Password guessing is counted per address and client address together, so a stranger
    // failing someone's password slows only their own tries. After kLoginFailures wrong
    // passwords within the window, each further try must wait a delay that doubles with every
    // failure (up to the window); after it, the right password signs in as usual.
    static constexpr int kLoginFailures = 10;
    static constexpr int64_t kLoginWindowMs = 15 * 60 * 1000;
    static constexpr int64_t kLoginDelayMs = 30 * 1000;
    struct LoginFailures {
        int64_t first = 0;  // start of the window
        int64_t last = 0;   // latest failure
        int count = 0;
    };
    std::mutex loginMutex;
    std::map<std::string, LoginFailures> loginFailures;  // address + client address

    // The line break separates the parts. Callers pass the e-mail trimmed and in lower case, so
    // different spellings of an address share one count.
    static std::string loginKey(const std::string& email, const httplib::Request& req) {
        return email + '\n' + req.remote_addr;
    }
    int64_t loginDelay(const LoginFailures& f) const {
        if (f.count < kLoginFailures) return 0;
        // The tenth failure gives 30 s, the eleventh 60 s, then 120, 240 and 480. From the
        // fifteenth on, 30 s shifted by 5 would be 960 s, which the window cuts to 900 s. The
        // limit of 5 also keeps the shift from growing with the count.
        const int doublings = std::min(f.count - kLoginFailures, 5);
        return std::min(kLoginDelayMs << doublings, kLoginWindowMs);
    }
    bool loginBlocked(const std::string& key) {
        std::lock_guard lock(loginMutex);
        auto it = loginFailures.find(key);
        if (it == loginFailures.end()) return false;
        // The window runs from the latest failure. After 15 minutes without one the entry is
        // dropped and counting starts again from zero.
        if (now() - it->second.last >= kLoginWindowMs) {
            loginFailures.erase(it);
            return false;
        }
        return now() - it->second.last < loginDelay(it->second);
    }
    // Called just for passwords that were really checked. A try refused by loginBlocked does not
    // get here, so it neither raises the count nor restarts the delay.
    void noteLoginFailure(const std::string& key) {
        std::lock_guard lock(loginMutex);
        if (loginFailures.size() > 100000)  // bounded memory under a spray of addresses
            std::erase_if(loginFailures,
                          [&](const auto& e) { return now() - e.second.last >= kLoginWindowMs; });
        auto& entry = loginFailures[key];
        // operator[] creates a missing entry with a count of 0, so new and outdated entries take
        // the same path and then count as the first failure.
        if (entry.count == 0 || now() - entry.last >= kLoginWindowMs) entry = {now(), now(), 0};
        entry.last = now();
        ++entry.count;
    }
    void clearLoginFailures(const std::string& key) {
        std::lock_guard lock(loginMutex);
        loginFailures.erase(key);
    }
    // Password check of the sign-in routes, with the guessing limit.
    std::optional<User> signInUser(const httplib::Request& req, const std::string& emailIn,
                                   const std::string& password) {
        // The block is tested first, so a refused try costs no password hash. An unknown address
        // and a wrong password give the same 401 and are counted alike. Since passwordMatches is
        // true just for an existing user, the returned value is set and callers dereference it
        // without a test.
        const auto email = toLower(trim(emailIn));
        const auto key = loginKey(email, req);
        if (loginBlocked(key)) fail(429, "too_many_requests");
        auto user = userByEmailTx(email);
        if (!passwordMatches(user, password)) {
            noteLoginFailure(key);
            fail(401, "invalid_credentials");
        }
        clearLoginFailures(key);
        return user;
    }

    // Code mails (verification resend, password reset): one per address and purpose within
    // the resend window, counted for every address, so known and unknown addresses answer
    // alike, status included.
    std::mutex mailMutex;
    std::map<std::string, int64_t> lastMailRequest;  // purpose + address -> time
    bool mailAllowed(const std::string& purpose, const std::string& email) {
        std::lock_guard lock(mailMutex);
        if (lastMailRequest.size() > 100000)
            std::erase_if(lastMailRequest,
                          [&](const auto& e) { return now() - e.second >= limits::kResendWindowMs; });
        // A new entry starts at 0, which means no request so far. A refused request leaves the
        // stored time alone, so trying again and again does not lengthen the wait. Each purpose
        // has its own entry, so a reset mail does not hold back a verification mail.
        auto& last = lastMailRequest[purpose + '\n' + email];
        if (last != 0 && now() - last < limits::kResendWindowMs) return false;
        last = now();
        return true;
    }

    std::string hash(const std::string& password) {
        return crypto::hashPassword(password, config.fastHashes);
    }

    void checkPassword(Fields& f, const std::optional<std::string>& pw,
                       const char* key = "password") {
        // A missing password is skipped, because text has already reported it.
        if (pw && codePoints(*pw) < 8) f.add(key, "The password must be at least 8 characters.");
    }

    // ---- routes ------------------------------------------------------------------------

    void route(const char* method, const std::string& pattern, Handler h) {
        const std::string full = "/api/v1/" + pattern;
        knownPaths.emplace_back(full);
        const std::string m = method;
        if (m == "GET") http->Get(full, wrap(h));
        if (m == "POST") http->Post(full, wrap(h));
        if (m == "PUT") http->Put(full, wrap(h));
        if (m == "DELETE") http->Delete(full, wrap(h));
    }

    void routes();
    void login(const httplib::Request&, httplib::Response&);
    void loginVerify(const httplib::Request&, httplib::Response&);
    void registerUser(const httplib::Request&, httplib::Response&);
    void verify(const httplib::Request&, httplib::Response&);
    void resend(const httplib::Request&, httplib::Response&);
    void forgot(const httplib::Request&, httplib::Response&);
    void reset(const httplib::Request&, httplib::Response&);
    void updateMe(const httplib::Request&, httplib::Response&);
    void deleteMe(const httplib::Request&, httplib::Response&);
    void changePassword(const httplib::Request&, httplib::Response&);
    void twoFactor(const httplib::Request&, httplib::Response&);
    // Mails a code for `purpose` to an eligible account; every address gets the same answer.
    void mailCodeTo(const httplib::Request&, httplib::Response&, const std::string& purpose,
                    const std::function<bool(const User&)>& eligible);
    void sync(const httplib::Request&, httplib::Response&);
    void storageInfo(const httplib::Request&, httplib::Response&);
    void upload(const httplib::Request&, httplib::Response&);
    void download(const httplib::Request&, httplib::Response&);
    void removeAttachment(const httplib::Request&, httplib::Response&);
    void ticketList(const httplib::Request&, httplib::Response&);
    void ticketCreate(const httplib::Request&, httplib::Response&);
    void ticketThread(const httplib::Request&, httplib::Response&);
    void ticketReply(const httplib::Request&, httplib::Response&);
    void ticketClose(const httplib::Request&, httplib::Response&);
    void ticketAttachmentBytes(const httplib::Request&, httplib::Response&);
    void appMeta(const httplib::Request&, httplib::Response&);

    int64_t storageLimit(const User& u) const {
        // An unset limit means the server's default. The value may be negative, which storageInfo
        // and upload treat as unlimited, so callers test for that before comparing.
        return u.storageLimit ? *u.storageLimit : config.defaultStorageLimit;
    }
    Json ticketJson(const Ticket& t) const;
    Json messageJson(const TicketMessage& m) const;
    std::vector<std::pair<std::string, std::string>> ticketImages(const httplib::Request& req);
    void storeTicketMessage(const User& user, Ticket& ticket, const std::string& body,
                            bool fromAdmin,
                            const std::vector<std::pair<std::string, std::string>>& images);
    size_t bodyLimit(const httplib::Request& req) const;
};

// ---- sign-in ---------------------------------------------------------------------------

void ApiServer::Impl::login(const httplib::Request& req, httplib::Response& res) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto email = f.text("email", true);
    const auto password = f.text("password", true, 4096);
    f.check();
    // The password comes first, so the states below are shown just to someone who knows it.
    auto user = signInUser(req, *email, *password);
    if (user->disabled) failDisabled(*user);
    if (!user->verified) fail(403, "email_not_verified");
    if (user->twoFactorEnabled) {
        std::optional<std::string> code;
        store.transaction([&] { code = issueCode(*user, "login"); });
        // Within the resend window the code already mailed stays the one to type.
        if (code) mail(*user, "login", *code);
        // This 403 is the normal first step for an account with two-factor sign-in. The client
        // then sends the same e-mail and password with the code to auth/login/verify.
        fail(403, "two_factor_required");
    }
    Json result;
    store.transaction([&] { result = authResult(*user); });
    sendJson(res, 200, result);
}

void ApiServer::Impl::loginVerify(const httplib::Request& req, httplib::Response& res) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto email = f.text("email", true);
    const auto password = f.text("password", true, 4096);
    const auto code = f.text("code", true, 16);
    f.check();
    // The first step leaves no session behind, so the password is checked again, under the same
    // limit on failures.
    auto user = signInUser(req, *email, *password);
    if (user->disabled) failDisabled(*user);
    if (!user->verified) fail(403, "email_not_verified");
    bool ok = false;
    Json result;
    // Using up the code and storing the token share one transaction, so a code cannot open two
    // sessions.
    store.transaction([&] {
        ok = consumeCode(user->id, "login", *code);
        if (ok) result = authResult(*user);
    });
    if (!ok) fail(422, "invalid_code");
    sendJson(res, 200, result);
}

void ApiServer::Impl::registerUser(const httplib::Request& req, httplib::Response& res) {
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
    checkPassword(f, password);
    // Runs twice: before hashing, to refuse a taken address early and report it with the other
    // field errors, and again with the insert. Fields that already failed are skipped, so an
    // invalid value is not looked up.
    auto checkTaken = [&] {
        if (!f.hasError("mobile") && mobileIn && store.userByMobile(mobile))
            f.add("mobile", "The mobile has already been taken.");
        if (!f.hasError("email") && emailIn && store.userByEmail(email))
            f.add("email", "The email has already been taken.");
    };
    store.transaction(checkTaken);
    f.check();
    // Hashing is slow on purpose, so it is done between the transactions and not inside one.
    const auto passwordHash = hash(*password);
    User user;
    std::optional<std::string> code;
    store.transaction([&] {
        checkTaken();  // again: another registration may have won meanwhile
        f.check();
        user.email = email;
        user.mobile = mobile;
        user.firstName = trim(*first);
        user.lastName = trim(*last);
        // A missing or blank locale becomes fa.
        user.locale = locale && !trim(*locale).empty() ? trim(*locale) : "fa";
        user.passwordHash = passwordHash;
        user.createdMs = now();
        user.id = store.insertUser(user);
        code = issueCode(user, "verify");
    });
    mailAllowed("verify", email);  // the code just mailed starts the resend window
    if (code) mail(user, "verify", *code);
    sendJson(res, 201, Json{{"message", "verification_sent"}});
}

void ApiServer::Impl::verify(const httplib::Request& req, httplib::Response& res) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto email = f.text("email", true);
    const auto code = f.text("code", true, 16);
    f.check();
    bool ok = false;
    bool disabled = false;
    User user;
    Json result;
    store.transaction([&] {
        auto u = store.userByEmail(toLower(trim(*email)));
        // An unknown address leaves ok false and so gets the same invalid_code as a wrong code.
        if (!u) return;
        user = *u;
        ok = consumeCode(user.id, "verify", *code);
        if (!ok) return;
        user.verified = true;
        // The address is proved by the code, so this is saved even for a disabled account. Such an
        // account gets no token and, after the transaction, the 403 with its reason.
        store.updateUser(user);
        if (user.disabled) {
            disabled = true;
            return;
        }
        result = authResult(user);
    });
    if (!ok) fail(422, "invalid_code");
    if (disabled) failDisabled(user);
    sendJson(res, 200, result);
}

void ApiServer::Impl::resend(const httplib::Request& req, httplib::Response& res) {
    // Unknown or already verified addresses get the same answer, so nothing is revealed.
    mailCodeTo(req, res, "verify", [](const User& u) { return !u.verified; });
}

void ApiServer::Impl::forgot(const httplib::Request& req, httplib::Response& res) {
    // Accounts that were never verified may also ask for a reset, since a successful reset proves
    // the address and marks them verified.
    mailCodeTo(req, res, "reset", [](const User& u) { return !u.disabled; });
}

void ApiServer::Impl::mailCodeTo(const httplib::Request& req, httplib::Response& res, const std::string& purpose,
                                 const std::function<bool(const User&)>& eligible) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto emailIn = f.text("email", true, 254);
    if (emailIn && !isEmail(toLower(trim(*emailIn))))
        f.add("email", "The email must be a valid email address.");
    f.check();
    const auto email = toLower(trim(*emailIn));
    // Asked before the account is looked up, so the wait is the same for an address that has none.
    if (!mailAllowed(purpose, email)) fail(429, "too_many_requests");
    std::optional<std::string> code;
    std::optional<User> user;
    // An unknown address, an account that is not eligible and a code still inside its window all
    // leave code empty. No mail goes out then, and the answer does not change.
    store.transaction([&] {
        user = store.userByEmail(email);
        if (!user || !eligible(*user)) return;
        // Nothing new after a restart within the window: the code mailed before still counts.
        code = issueCode(*user, purpose);
    });
    if (code) mail(*user, purpose, *code);
    sendJson(res, 200, Json{{"message", "code_sent"}});
}

void ApiServer::Impl::reset(const httplib::Request& req, httplib::Response& res) {
    const Json body = parseBody(req);
    Fields f(body);
    const auto email = f.text("email", true);
    const auto code = f.text("code", true, 16);
    const auto password = f.text("password", true, 4096);
    checkPassword(f, password);
    f.check();
    bool ok = false;
    std::optional<User> user;
    // The code is used up here, before the new password is hashed. If the later transaction fails,
    // the user needs another code.
    store.transaction([&] {
        user = store.userByEmail(toLower(trim(*email)));
        if (user) ok = consumeCode(user->id, "reset", *code);
    });
    // Only a valid code earns the account's state, the disable reason included.
    if (!ok) fail(422, "invalid_code");
    if (user->disabled) failDisabled(*user);
    const auto passwordHash = hash(*password);
    Json result;
    store.transaction([&] {
        // The account is loaded again, because it may have been changed or deleted while the
        // password was being hashed.
        auto u = store.userById(user->id);
        if (!u) fail(422, "invalid_code");
        u->passwordHash = passwordHash;
        u->verified = true;  // the code proved the address
        store.updateUser(*u);
        // Old sessions end before authResult adds the new one; in the other order the new token
        // would be deleted as well.
        store.deleteTokensOfUser(u->id, "");
        result = authResult(*u);
    });
    sendJson(res, 200, result);
}

// ---- profile ---------------------------------------------------------------------------

void ApiServer::Impl::updateMe(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const Json body = parseBody(req);
    Fields f(body);
    User u = auth.user;
    // Passing has as the required flag makes the field optional but not clearable: a missing key
    // keeps the old name, while null or blank text is an error.
    if (auto v = f.text("first_name", f.has("first_name"), 100)) u.firstName = trim(*v);
    if (auto v = f.text("last_name", f.has("last_name"), 100)) u.lastName = trim(*v);
    if (auto v = f.text("mobile", f.has("mobile"), 32)) {
        u.mobile = normaliseMobile(*v);
        if (!isMobile(u.mobile))
            f.add("mobile", "The mobile must be a valid Iranian mobile number.");
    }
    // Unlike the names, a null locale is ignored; blank text is an error.
    if (auto v = f.text("locale", false, 10)) {
        if (trim(*v).empty())
            f.add("locale", "The locale field is required.");
        else
            u.locale = trim(*v);
    }
    if (f.has("job_title")) {
        auto v = f.text("job_title", false, 150);
        // Null clears the title. The error test matters because text returns nothing for a bad
        // value too, which would otherwise clear it.
        if (!f.hasError("job_title")) u.jobTitle = v ? std::optional(trim(*v)) : std::nullopt;
    }
    // For the bank fields a missing key keeps the value, and null or blank text clears it. On an
    // error the old value stays, and f.check refuses the request below.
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
    if (u.bankCardNumber) {
        // Digits are converted before the test, and the converted form is what is stored. This
        // also runs on the number already stored when the request does not mention it. Spaces or
        // dashes between the digits are refused.
        const auto digits = latinDigits(*u.bankCardNumber);
        if (digits.size() != 16 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            f.add("bank_card_number", "The card number must have 16 digits.");
        else
            u.bankCardNumber = digits;
    }
    if (u.bankSheba) {
        std::string s;
        // Spaces are dropped and letters raised before matching, so a number typed in groups with
        // a small ir passes. The stored form is the cleaned one.
        for (char c : latinDigits(*u.bankSheba))
            if (c != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        static const std::regex re("^(IR)?[0-9]{24}$");
        if (!std::regex_match(s, re))
            f.add("bank_sheba", "The Sheba number must be IR followed by 24 digits.");
        else
            u.bankSheba = s;
    }
    f.check();
    store.transaction([&] {
        // The mobile must be unique among accounts, and the lookup is needed just when it changed.
        // It shares the transaction with the update, so another request cannot take the number in
        // between.
        if (u.mobile != auth.user.mobile) {
            auto other = store.userByMobile(u.mobile);
            if (other && other->id != u.id)
                failFields(Json{{"mobile", {"The mobile has already been taken."}}});
        }
        store.updateUser(u);
    });
    sendJson(res, 200, Json{{"user", profileJson(u)}});
}

void ApiServer::Impl::deleteMe(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const Json body = parseBody(req);
    Fields f(body);
    const auto password = f.text("password", true, 4096);
    f.check();
    // A valid token is not enough to delete an account; the password is asked for as well.
    if (!crypto::verifyPassword(auth.user.passwordHash, *password)) fail(422, "invalid_password");
    store.transaction([&] { store.deleteUser(auth.user.id); });
    std::error_code ec;
    // The files go after the account. If they cannot be removed, this is logged and the answer is
    // still success, since the account no longer exists.
    fs::remove_all(dataPath(config, auth.user.id), ec);
    if (ec) logLine("could not remove files of deleted account " + std::to_string(auth.user.id));
    sendJson(res, 200, Json{{"message", "account_deleted"}});
}

void ApiServer::Impl::changePassword(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const Json body = parseBody(req);
    Fields f(body);
    const auto current = f.text("current_password", true, 4096);
    const auto password = f.text("password", true, 4096);
    checkPassword(f, password);
    f.check();
    // The current password is checked before the new one is hashed, so a wrong one costs a single
    // hash.
    if (!crypto::verifyPassword(auth.user.passwordHash, *current))
        fail(422, "invalid_current_password");
    const auto passwordHash = hash(*password);
    store.transaction([&] {
        auto u = store.userById(auth.user.id);
        if (!u) fail(401, "unauthenticated");
        u->passwordHash = passwordHash;
        store.updateUser(*u);
        // Every other session ends; this one stays signed in.
        store.deleteTokensOfUser(u->id, auth.tokenHash);
        // A reset code mailed earlier would otherwise still allow the password just chosen to be
        // replaced.
        store.deleteCode(u->id, "reset");
    });
    sendJson(res, 200, Json{{"message", "password_changed"}});
}

void ApiServer::Impl::twoFactor(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const Json body = parseBody(req);
    Fields f(body);
    const auto enabled = f.boolean("enabled", true);
    const auto password = f.text("password", true, 4096);
    f.check();
    // The password is needed for turning the second step on as well as off.
    if (!crypto::verifyPassword(auth.user.passwordHash, *password)) fail(422, "invalid_password");
    User u;
    store.transaction([&] {
        auto current = store.userById(auth.user.id);
        if (!current) fail(401, "unauthenticated");
        u = *current;
        u.twoFactorEnabled = *enabled;
        store.updateUser(u);
    });
    sendJson(res, 200, Json{{"user", profileJson(u)}});
}

// ---- sync ------------------------------------------------------------------------------

void ApiServer::Impl::sync(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const Json body = parseBody(req);
    int64_t cursor = 0;
    // A missing or null cursor means 0, which pulls everything.
    if (auto it = body.find("last_pulled_ms"); it != body.end() && !it->is_null()) {
        if (!it->is_number_integer() || it->get<int64_t>() < 0)
            failFields(
                Json{{"last_pulled_ms", {"The last_pulled_ms must be a non-negative integer."}}});
        cursor = it->get<int64_t>();
    }
    struct Push {
        std::string collection, uuid, payload;
        int64_t updatedMs;
        bool deleted;
    };
    std::vector<Push> pushes;
    std::vector<std::string> sizeRejected;
    // The checks run over all records before anything is stored, so one malformed record refuses
    // the request as a whole. The error names its place, for example changes.tasks.3.uuid.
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
                // A missing or null payload is stored as {}, as for a deletion that sends none.
                // The payload is written out again instead of keeping the client's text, so
                // spacing does not matter when payloads are compared later as text.
                Push p{name, uuid->get<std::string>(),
                       payload != r.end() && payload->is_object()
                           ? payload->dump(-1, ' ', false, Json::error_handler_t::replace)
                           : "{}",
                       ms->get<int64_t>(), del != r.end() && del->is_boolean() && del->get<bool>()};
                // The size is that of the record as it would later be sent. A record that is too
                // large is left out and listed in size_rejected, so it does not hold up the rest
                // of the batch.
                if (wireRecordSize(p.uuid, p.payload, p.updatedMs, p.deleted) >
                    limits::kMaxRecordBytes) {
                    sizeRejected.push_back(p.uuid);
                    continue;
                }
                pushes.push_back(std::move(p));
            }
        }
    }

    std::vector<SyncRecord> rows;
    int64_t nextCursor = 0;
    bool hasMore = false;
    const int64_t userId = auth.user.id;
    store.transaction([&] {
        // With a sequence of 100 and three pushes, these get 101 to 103. If the second loses, the
        // stored copy is moved to 104 and the sequence is saved as 104. A client with cursor 100
        // then receives the record at 104, not its own at 101 and 103, and gets 104 as its next
        // cursor.
        const int64_t seq0 = store.syncSeq(userId);
        int64_t seq = seq0;
        std::vector<std::pair<std::string, std::string>> losers;
        for (auto& p : pushes) {
            // The payload is moved into the new record, so p.payload must not be read afterwards;
            // the comparison below uses pushed.payloadJson. The uuid and collection are copied and
            // stay usable.
            const SyncRecord pushed{p.collection, p.uuid, std::move(p.payload), p.updatedMs,
                                    p.deleted, ++seq};
            // A refused push leaves its sequence number unused; the cursor only has to grow.
            if (store.putRecordIfNewer(userId, pushed)) continue;
            auto stored = store.record(userId, p.collection, p.uuid);
            // On equal stamps the stored copy wins, here and on every client; a pusher whose copy
            // differs gets it back like one whose copy is older.
            if (stored && (stored->updatedMs > p.updatedMs ||
                           (stored->updatedMs == p.updatedMs &&
                            (stored->deleted != p.deleted || stored->payloadJson != pushed.payloadJson))))
                losers.emplace_back(p.collection, p.uuid);
        }
        const int64_t acceptedEnd = seq;
        // A pushed record that lost to the stored one: send the stored one back in this answer,
        // whatever the client's cursor, so that the client converges on the winner.
        std::sort(losers.begin(), losers.end());
        losers.erase(std::unique(losers.begin(), losers.end()), losers.end());
        for (const auto& [collection, uuid] : losers)
            store.setRecordSeq(userId, collection, uuid, ++seq);
        if (seq != seq0) store.setSyncSeq(userId, seq);
        // A cursor this server never issued (ahead of the user's sequence) starts over.
        const int64_t from = cursor > seq0 ? 0 : cursor;
        // Records stored by this very push are skipped: the client already has them.
        rows = store.changesAfter(userId, from, seq0, acceptedEnd, limits::kPullPage + 1);
        // One row more than a page was asked for, so its presence shows that more follow without a
        // second query. It is cut off before the answer is built.
        hasMore = rows.size() > static_cast<size_t>(limits::kPullPage);
        if (hasMore) rows.resize(limits::kPullPage);
        // On a full page the cursor stops at the last row sent, and the next request goes on from
        // there. Otherwise it jumps to the end of the sequence, past the records pushed in this
        // request.
        nextCursor = hasMore ? rows.back().seq : seq;
    });

    // One growing text per collection. The opening bracket is written with the first record and
    // the closing one when the answer is put together, so an empty text means that the collection
    // is left out.
    std::array<std::string, kCollections.size()> lists;
    for (const auto& r : rows) {
        const int idx = collectionIndex(r.collection);
        if (idx < 0) continue;
        auto& out = lists[static_cast<size_t>(idx)];
        out += out.empty() ? "[" : ",";
        out += wireRecord(r.uuid, r.payloadJson, r.updatedMs, r.deleted);
    }
    // The answer is joined by hand because the payloads are already JSON text; building a JSON
    // value would mean parsing a whole page of them and writing them out again.
    std::string answer = "{\"size_rejected\":";
    answer += Json(sizeRejected).dump();
    answer += ",\"pull\":{";
    bool first = true;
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
    answer += ",\"server_ms\":" + std::to_string(now());
    answer += hasMore ? ",\"has_more\":true}" : ",\"has_more\":false}";
    sendLargeJson(req, res, std::move(answer));
}

// ---- attachments -----------------------------------------------------------------------

void ApiServer::Impl::storageInfo(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    int64_t used = 0;
    store.transaction([&] { used = store.attachmentBytes(auth.user.id); });
    const int64_t limit = storageLimit(auth.user);
    Json out{{"used", used}};
    // A negative limit is shown as null with unlimited set, so clients do not take it for a number
    // of bytes.
    if (limit < 0) {
        out["limit"] = nullptr;
        out["unlimited"] = true;
    } else {
        out["limit"] = limit;
        out["unlimited"] = false;
    }
    out["max_file_bytes"] = config.maxFileBytes;
    sendJson(res, 200, out);
}

// The file goes to a temporary name first, then its record and the rename are done together, and
// the temporary file is removed on the other ways out of that step. The large write stays outside
// the transaction so as not to hold it open.
void ApiServer::Impl::upload(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    if (!req.is_multipart_form_data()) fail(400, "multipart_required");
    Fields f(Json::object());
    auto field = [&](const char* key) -> std::string {
        if (!req.has_file(key)) {
            f.add(key, std::string("The ") + key + " field is required.");
            return {};
        }
        return req.get_file_value(key).content;
    };
    const auto uuid = trim(field("uuid"));
    const auto owner = trim(field("owner_uuid"));
    if (!f.hasError("uuid") && !isUuid(uuid)) f.add("uuid", "The uuid must be a UUID.");
    if (!f.hasError("owner_uuid") && !isUuid(owner))
        f.add("owner_uuid", "The owner_uuid must be a UUID.");
    if (!req.has_file("file") || req.get_file_value("file").filename.empty())
        f.add("file", "The file field is required.");
    f.check();
    const auto& file = req.get_file_value("file");
    if (static_cast<int64_t>(file.content.size()) > config.maxFileBytes)
        failFileTooLarge(config.maxFileBytes);
    std::string name = file.filename;
    // The name is later sent as JSON, so one that is not UTF-8 or is too long is replaced, keeping
    // just its extension.
    if (!isValidUtf8(name) || codePoints(name) > 255) name = "file." + lowerExt(name);
    std::string mime = trim(file.content_type);
    // The declared type is kept if it looks like one; an empty, overlong or generic type is
    // replaced by a guess from the extension. isBlockedFile then looks at the result.
    if (mime.empty() || mime.size() > 100 || mime.find('/') == std::string::npos ||
        mime == "application/octet-stream")
        mime = mimeForExt(lowerExt(name));
    if (isBlockedFile(name, mime, file.content)) fail(422, "file_type_not_allowed");

    const int64_t size = static_cast<int64_t>(file.content.size());
    // The uuid is the file's name on disk, so it must have passed the UUID check above before it
    // becomes part of a path.
    const fs::path target = fs::path(dataPath(config, auth.user.id)) / "attachments" / uuid;
    fs::path temp;
    writeFileAtomic(target, file.content, temp);
    AttachmentMeta meta{auth.user.id, uuid, owner, name, mime, size, now()};
    bool full = false;
    try {
        store.transaction([&] {
            // The account is loaded again, so a limit changed by an operator during the upload
            // counts.
            const auto user = store.userById(auth.user.id);
            if (!user) fail(401, "unauthenticated");
            const int64_t limit = storageLimit(*user);
            int64_t used = store.attachmentBytes(user->id);
            // An upload with a known uuid replaces the old file, so the old size is given back
            // first. With a limit of 100 MB, 95 used and an old file of 10, a new one of 12 gives
            // 85 + 12 = 97 and fits. Reaching the limit exactly is allowed.
            if (auto old = store.attachment(user->id, uuid)) used -= old->size;
            if (limit >= 0 && used + size > limit) {
                full = true;
                return;
            }
            store.putAttachment(meta);
            // The rename comes last, after the record was accepted. If it throws, the handler
            // below removes the temporary file and passes the error on.
            fs::rename(temp, target);
        });
    } catch (...) {
        std::error_code ec;
        fs::remove(temp, ec);
        throw;
    }
    if (full) {
        std::error_code ec;
        fs::remove(temp, ec);
        fail(422, "storage_limit");
    }
    sendJson(
        res, 201,
        Json{{"attachment", {{"uuid", uuid}, {"name", name}, {"mime", mime}, {"size", size}}}});
}

void ApiServer::Impl::download(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    // The route's pattern allows 36 hex digits and hyphens, so the value cannot hold a path
    // separator. The lookup includes the user's id, so another user's attachment is a 404 like a
    // missing one.
    const std::string uuid = req.matches[1];
    std::optional<AttachmentMeta> meta;
    store.transaction([&] { meta = store.attachment(auth.user.id, uuid); });
    if (!meta) fail(404, "not_found");
    auto bytes = readFile(fs::path(dataPath(config, auth.user.id)) / "attachments" / uuid);
    res.status = 200;
    res.set_header("Content-Disposition",
                   "attachment; filename=\"" + headerSafeName(meta->name) + "\"");
    res.set_content(std::move(bytes), meta->mime.c_str());
}

void ApiServer::Impl::removeAttachment(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const std::string uuid = req.matches[1];
    bool found = false;
    store.transaction([&] {
        found = store.attachment(auth.user.id, uuid).has_value();
        if (found) store.deleteAttachment(auth.user.id, uuid);
    });
    if (!found) fail(404, "not_found");
    // The record goes first. A file that could not be removed is no longer served, because
    // download asks for the record before it reads; the error code is ignored for that reason.
    std::error_code ec;
    fs::remove(fs::path(dataPath(config, auth.user.id)) / "attachments" / uuid, ec);
    sendJson(res, 200, Json{{"message", "deleted"}});
}

// ---- tickets ---------------------------------------------------------------------------

Json ApiServer::Impl::ticketJson(const Ticket& t) const {
    return Json{{"id", t.id},
                {"subject", t.subject},
                {"category", t.category},
                {"priority", t.priority},
                {"status", t.status},
                {"created_at", isoUtc(t.createdMs)},
                {"last_message_at", isoUtc(t.lastMessageMs)},
                {"messages_count", t.messagesCount},
                {"unread", t.unread}};
}

Json ApiServer::Impl::messageJson(const TicketMessage& m) const {
    Json atts = Json::array();
    for (const auto& a : m.attachments)
        atts.push_back(
            Json{{"id", a.id}, {"name", a.name}, {"mime", a.mime}, {"size_bytes", a.size}});
    return Json{{"id", m.id},
                {"from_admin", m.fromAdmin},
                {"body", m.body},
                {"created_at", isoUtc(m.createdMs)},
                {"attachments", atts}};
}

void ApiServer::Impl::ticketList(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    Json list = Json::array();
    store.transaction([&] {
        for (const auto& t : store.ticketsOfUser(auth.user.id)) list.push_back(ticketJson(t));
    });
    sendJson(res, 200, Json{{"tickets", list}});
}

std::vector<std::pair<std::string, std::string>> ApiServer::Impl::ticketImages(
    const httplib::Request& req) {
    static const std::set<std::string> exts = {"jpg", "jpeg", "png", "webp", "heic", "heif", "gif"};
    std::vector<std::pair<std::string, std::string>> images;
    for (const auto& [key, part] : req.files) {
        // rfind with position 0 tests just the start of the name.
        if (key.rfind("images", 0) != 0) continue;
        if (part.filename.empty()) continue;
        if (!exts.count(lowerExt(part.filename)))
            failFields(Json{{"images", {"Only images may be attached."}}});
        if (static_cast<int64_t>(part.content.size()) > limits::kTicketImageBytes)
            failFields(Json{{"images", {"An image may not be greater than 4096 kilobytes."}}});
        std::string name = isValidUtf8(part.filename) && codePoints(part.filename) <= 255
                               ? part.filename
                               : "image." + lowerExt(part.filename);
        images.emplace_back(name, part.content);
    }
    if (images.size() > 3) failFields(Json{{"images", {"At most 3 images may be attached."}}});
    return images;
}

void ApiServer::Impl::storeTicketMessage(
    const User& user, Ticket& ticket, const std::string& body, bool fromAdmin,
    const std::vector<std::pair<std::string, std::string>>& images) {
    // Images are written as temporary files before the transaction, their records are inserted in
    // it, and the renames come last. Entry i of written belongs to image i, so both lists must
    // keep the same order and length.
    const fs::path folder = fs::path(dataPath(config, user.id)) / "tickets";
    std::vector<std::pair<std::string, fs::path>> written;  // stored name, temp file
    try {
        for (const auto& [name, bytes] : images) {
            fs::path temp;
            // Files get a random name, so two images with the same name do not collide. The
            // original name is kept in the record.
            const auto stored = crypto::newToken().substr(0, 32);
            writeFileAtomic(folder / stored, bytes, temp);
            written.emplace_back(stored, temp);
        }
        store.transaction([&] {
            TicketMessage m{0, ticket.id, fromAdmin, body, now(), false, {}};
            m.id = store.insertTicketMessage(m);
            for (size_t i = 0; i < images.size(); ++i) {
                TicketAttachment a{0,
                                   m.id,
                                   ticket.id,
                                   images[i].first,
                                   mimeForExt(lowerExt(images[i].first)),
                                   static_cast<int64_t>(images[i].second.size()),
                                   written[i].first};
                store.insertTicketAttachment(a);
            }
            // The ticket is saved with the message's time together with other changes the caller
            // made to it, such as the status set by ticketReply.
            ticket.lastMessageMs = m.createdMs;
            store.updateTicket(ticket);
            for (const auto& [stored, temp] : written) fs::rename(temp, folder / stored);
        });
    } catch (...) {
        std::error_code ec;
        for (const auto& w : written) fs::remove(w.second, ec);
        throw;
    }
}

void ApiServer::Impl::ticketCreate(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    if (!req.is_multipart_form_data()) fail(400, "multipart_required");
    // The form parts are copied into a JSON object so that Fields can check them like the body of
    // other routes. Parts that are missing stay missing and give the usual error.
    Json fields = Json::object();
    for (const char* key : {"subject", "category", "priority", "body"})
        if (req.has_file(key)) fields[key] = req.get_file_value(key).content;
    Fields f(fields);
    const auto subject = f.text("subject", true, 160);
    const auto category = f.text("category", false, 20);
    const auto priority = f.text("priority", false, 20);
    const auto body = f.text("body", true, 5000);
    static const std::set<std::string> categories = {"technical", "billing", "suggestion", "other"};
    static const std::set<std::string> priorities = {"low", "normal", "high"};
    if (category && !categories.count(*category)) f.add("category", "The category is not valid.");
    if (priority && !priorities.count(*priority)) f.add("priority", "The priority is not valid.");
    // Form parts do not pass the JSON parser, which would refuse invalid UTF-8, so these texts are
    // tested here.
    if (subject && !isValidUtf8(*subject)) f.add("subject", "The subject must be UTF-8 text.");
    if (body && !isValidUtf8(*body)) f.add("body", "The body must be UTF-8 text.");
    f.check();
    // Images are checked before the ticket is inserted, so a refused image does not leave a ticket
    // without a message.
    const auto images = ticketImages(req);
    Ticket t{0,
             auth.user.id,
             trim(*subject),
             category.value_or("technical"),
             priority.value_or("normal"),
             "open",
             now(),
             now(),
             0,
             0};
    store.transaction([&] { t.id = store.insertTicket(t); });
    storeTicketMessage(auth.user, t, trim(*body), false, images);
    // Loaded again so that the message count in the answer includes the message just stored.
    store.transaction([&] { t = *store.ticket(t.id); });
    sendJson(res, 201, Json{{"ticket", ticketJson(t)}});
}

void ApiServer::Impl::ticketThread(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    // The route allows at most 18 digits, so the number fits in 64 bits and stoll cannot throw.
    const int64_t id = std::stoll(req.matches[1]);
    Json out;
    store.transaction([&] {
        auto t = store.ticket(id);
        // Another user's ticket gives the same 404 as one that does not exist, so ids tell nothing
        // about other accounts.
        if (!t || t->userId != auth.user.id) fail(404, "not_found");
        Json messages = Json::array();
        for (const auto& m : store.ticketMessages(id)) messages.push_back(messageJson(m));
        store.markTicketRead(id);  // the user has now seen support's replies
        // Loaded a second time after marking, so the unread value in the answer is the one left by
        // this visit.
        t = store.ticket(id);
        out = Json{{"ticket", ticketJson(*t)}, {"messages", messages}};
    });
    sendJson(res, 200, out);
}

void ApiServer::Impl::ticketReply(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const int64_t id = std::stoll(req.matches[1]);
    if (!req.is_multipart_form_data()) fail(400, "multipart_required");
    Json fields = Json::object();
    if (req.has_file("body")) fields["body"] = req.get_file_value("body").content;
    Fields f(fields);
    const auto body = f.text("body", true, 5000);
    if (body && !isValidUtf8(*body)) f.add("body", "The body must be UTF-8 text.");
    f.check();
    std::optional<Ticket> t;
    store.transaction([&] { t = store.ticket(id); });
    if (!t || t->userId != auth.user.id) fail(404, "not_found");
    const auto images = ticketImages(req);
    // Set on the local copy; storeTicketMessage writes it with the message.
    t->status = "open";  // a reply reopens a closed or answered ticket
    storeTicketMessage(auth.user, *t, trim(*body), false, images);
    store.transaction([&] { t = store.ticket(id); });
    sendJson(res, 201, Json{{"ticket", ticketJson(*t)}});
}

void ApiServer::Impl::ticketClose(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const int64_t id = std::stoll(req.matches[1]);
    std::optional<Ticket> t;
    store.transaction([&] {
        t = store.ticket(id);
        if (!t || t->userId != auth.user.id) fail(404, "not_found");
        t->status = "closed";
        store.updateTicket(*t);
    });
    sendJson(res, 200, Json{{"ticket", ticketJson(*t)}});
}

void ApiServer::Impl::ticketAttachmentBytes(const httplib::Request& req, httplib::Response& res) {
    const auto auth = authed(req);
    const int64_t id = std::stoll(req.matches[1]);
    std::optional<TicketAttachment> a;
    store.transaction([&] {
        a = store.ticketAttachment(id);
        if (!a) return;
        // An attachment has no owner of its own here; it belongs to whoever owns its ticket.
        // Dropping the record turns a foreign one into the same 404 as a missing one.
        auto t = store.ticket(a->ticketId);
        if (!t || t->userId != auth.user.id) a.reset();
    });
    if (!a) fail(404, "not_found");
    auto bytes = readFile(fs::path(dataPath(config, auth.user.id)) / "tickets" / a->storedName);
    res.status = 200;
    res.set_header("Content-Disposition",
                   "attachment; filename=\"" + headerSafeName(a->name) + "\"");
    res.set_content(std::move(bytes), a->mime.c_str());
}

// ---- app/meta --------------------------------------------------------------------------

void ApiServer::Impl::appMeta(const httplib::Request&, httplib::Response& res) {
    // Open without a token. These defaults stand until the set-meta admin command has stored a
    // value, and each stored value replaces just its own key. Stored links that are not a JSON
    // object are ignored.
    Json out{{"latest_version", "1.0.0"},
             {"force_update", false},
             {"update_message", ""},
             {"links", Json::object()}};
    store.transaction([&] {
        if (auto v = store.setting("meta.latest_version")) out["latest_version"] = *v;
        if (auto v = store.setting("meta.force_update")) out["force_update"] = *v == "true";
        if (auto v = store.setting("meta.update_message")) out["update_message"] = *v;
        if (auto v = store.setting("meta.links")) {
            auto links = Json::parse(*v, nullptr, false);
            if (links.is_object()) out["links"] = links;
        }
    });
    sendJson(res, 200, out);
}

// ---- wiring ----------------------------------------------------------------------------

size_t ApiServer::Impl::bodyLimit(const httplib::Request& req) const {
    const auto& p = req.path;
    if (p == "/api/v1/sync") return limits::kSyncBodyBytes;
    if (p == "/api/v1/attachments") return static_cast<size_t>(config.maxFileBytes) + 64 * 1024;
    if (p.rfind("/api/v1/tickets", 0) == 0) return 3 * limits::kTicketImageBytes + 256 * 1024;
    return limits::kJsonBodyBytes;
}

// Registers the handlers and the server-wide callbacks. The ticket patterns cannot be mixed up by
// order: a number is required where the other path has the word attachments.
void ApiServer::Impl::routes() {
    using R = const httplib::Request&;
    using W = httplib::Response&;
    route("POST", "auth/login", [this](R q, W s) { login(q, s); });
    route("POST", "auth/login/verify", [this](R q, W s) { loginVerify(q, s); });
    route("POST", "auth/register", [this](R q, W s) { registerUser(q, s); });
    route("POST", "auth/verify", [this](R q, W s) { verify(q, s); });
    route("POST", "auth/resend", [this](R q, W s) { resend(q, s); });
    route("POST", "auth/forgot", [this](R q, W s) { forgot(q, s); });
    route("POST", "auth/reset", [this](R q, W s) { reset(q, s); });
    route("POST", "auth/logout", [this](R q, W s) {
        const auto auth = authed(q);
        store.transaction([&] { store.deleteToken(auth.tokenHash); });
        sendJson(s, 200, Json{{"message", "logged_out"}});
    });
    route("GET", "me", [this](R q, W s) {
        sendJson(s, 200, Json{{"user", profileJson(authed(q).user)}});
    });
    route("PUT", "me", [this](R q, W s) { updateMe(q, s); });
    route("DELETE", "me", [this](R q, W s) { deleteMe(q, s); });
    route("POST", "me/password", [this](R q, W s) { changePassword(q, s); });
    route("POST", "me/two-factor", [this](R q, W s) { twoFactor(q, s); });
    route("POST", "sync", [this](R q, W s) { sync(q, s); });
    route("GET", "tickets", [this](R q, W s) { ticketList(q, s); });
    route("POST", "tickets", [this](R q, W s) { ticketCreate(q, s); });
    route("GET", R"(tickets/attachments/(\d{1,18}))",
          [this](R q, W s) { ticketAttachmentBytes(q, s); });
    route("GET", R"(tickets/(\d{1,18}))", [this](R q, W s) { ticketThread(q, s); });
    route("POST", R"(tickets/(\d{1,18})/messages)", [this](R q, W s) { ticketReply(q, s); });
    route("POST", R"(tickets/(\d{1,18})/close)", [this](R q, W s) { ticketClose(q, s); });
    route("GET", "attachments", [this](R q, W s) { storageInfo(q, s); });
    route("POST", "attachments", [this](R q, W s) { upload(q, s); });
    route("GET", "attachments/([0-9a-fA-F-]{36})", [this](R q, W s) { download(q, s); });
    route("DELETE", "attachments/([0-9a-fA-F-]{36})", [this](R q, W s) { removeAttachment(q, s); });
    route("GET", "app/meta", [this](R q, W s) { appMeta(q, s); });
    // Both settings must be on. The route moves the clock forward, which lets tests pass code
    // lifetimes and waiting times without waiting; a negative step is refused.
    if (config.local && config.debugClock) {
        route("POST", "debug/clock", [this](R q, W s) {
            const Json body = parseBody(q);
            auto it = body.find("advance_ms");
            if (it == body.end() || !it->is_number_integer() || it->get<int64_t>() < 0)
                failFields(
                    Json{{"advance_ms", {"The advance_ms must be a non-negative integer."}}});
            clock.advance(it->get<int64_t>());
            sendJson(s, 200, Json{{"now_ms", now()}});
        });
    }

    http->set_payload_max_length(limits::kSyncBodyBytes);
    // An answer goes out as headers, then body: with Nagle's rule the body waits for the client's
    // delayed acknowledgement, some 40 ms on every request of a keep-alive connection.
    http->set_tcp_nodelay(true);
    http->set_pre_routing_handler([this](R q, W s) {
        const auto header = q.get_header_value("Content-Length");
        // Without a declared length the value stays 0, the request passes here, and wrap measures
        // what arrived. At most 18 digits are converted, so stoull cannot overflow; other text
        // counts as the largest size and is refused.
        size_t length = 0;
        if (!header.empty() && header.size() < 19 &&
            header.find_first_not_of("0123456789") == std::string::npos)
            length = std::stoull(header);
        else if (!header.empty())
            length = SIZE_MAX;
        // Bodies a little over a route's limit are read and then refused, so that the client
        // reliably gets the answer; only far larger ones are refused unread, which closes the
        // connection under a client that is still sending.
        if (length <= bodyLimit(q) || length <= kReadAnywayBytes)
            return httplib::Server::HandlerResponse::Unhandled;
        s.set_header("Connection", "close");
        refuseBody(q, s);
        return httplib::Server::HandlerResponse::Handled;
    });
    http->set_error_handler([this](R q, W s) {
        // Errors answered by a route already have a body and stay as they are. What is left are
        // the library's own errors, which get the same JSON form here.
        if (!s.body.empty()) return;
        std::string message = "bad_request";
        if (s.status == 404) {
            message = "not_found";
            // The library answers 404 for a known path with a wrong method too. If the path
            // matches a registered pattern, as with GET on the sync route, the status becomes 405.
            for (const auto& re : knownPaths)
                if (std::regex_match(q.path, re)) {
                    s.status = 405;
                    message = "method_not_allowed";
                    break;
                }
        } else if (s.status == 413) {
            message = "payload_too_large";
        } else if (s.status >= 500) {
            message = "server_error";
        }
        sendJson(s, s.status, Json{{"message", message}});
    });
    // wrap already handles HttpError and standard exceptions, so this is for whatever else gets
    // through.
    http->set_exception_handler([](R, W s, std::exception_ptr) {
        sendJson(s, 500, Json{{"message", "server_error"}});
    });
    http->set_logger([this](R q, const httplib::Response& s) {
        // Paths carry no secrets; bodies and headers (passwords, codes, tokens) are never logged.
        logLine(isoUtc(now()) + " " + q.method + " " + q.path + " " + std::to_string(s.status) +
                " " + std::to_string(s.body.size()));
    });
}

ApiServer::ApiServer(Storage& storage, ServerConfig config, Clock& clock, Mailer& mailer)
    : d(std::make_unique<Impl>(storage, std::move(config), clock, mailer)) {}

ApiServer::~ApiServer() = default;

// Returns the port in use, or -1 if binding failed. Port 0 asks the system for a free one, so
// callers have to use the returned number.
int ApiServer::bind(const std::string& host, int port) {
    if (port == 0) return d->http->bind_to_any_port(host);
    return d->http->bind_to_port(host, port) ? port : -1;
}

// Blocks until stop is called or listening fails, so a caller with other work runs it on its own
// thread. bind must have succeeded before.
bool ApiServer::listen() {
    return d->http->listen_after_bind();
}
void ApiServer::stop() {
    d->http->stop();
}
// Turns true some time after listen has begun on the other thread, so a caller that wants to send
// requests waits for it.
bool ApiServer::isRunning() const {
    return d->http->is_running();
}

}  // namespace zs
