#pragma once
// What every route shares: errors as answers, JSON bodies in and out, and the route table, which
// says for each route whether it needs a signed-in caller and how large its body may be.

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "storage.h"

namespace zs {

using Json = nlohmann::ordered_json;

// Raised by a route to answer with an error; the body always carries "message".
struct HttpError {
    int status;
    Json body;
};

[[noreturn]] void fail(int status, const std::string& message);
[[noreturn]] void failFields(const Json& errors);

void sendJson(httplib::Response& res, int status, const Json& body);
// A large JSON answer, gzipped when the client takes it.
void sendLargeJson(const httplib::Request& req, httplib::Response& res, std::string body);

// The request body as a JSON object (empty body: empty object); 400 otherwise.
Json parseBody(const httplib::Request& req);

// Reads fields of a JSON body, collecting validation errors in the body's order.
class Fields {
public:
    explicit Fields(const Json& body) : body_(body) {}

    bool has(const char* key) const { return body_.contains(key); }
    std::optional<std::string> text(const char* key, bool required, size_t maxChars = 255);
    std::optional<bool> boolean(const char* key, bool required);

    void add(const std::string& key, const std::string& text);
    bool hasError(const std::string& key) const { return errors_.contains(key); }
    void check() const {
        if (!errors_.empty()) failFields(errors_);
    }

private:
    const Json& body_;
    Json errors_ = Json::object();
};

// The signed-in account behind a request's bearer token.
struct Caller {
    User user;
    std::string tokenHash;
};

enum class Access { open, signedIn };

using RouteHandler =
    std::function<void(const httplib::Request&, httplib::Response&, const Caller& caller)>;

struct Route {
    std::string method;
    std::string pattern;  // below /api/v1/
    Access access = Access::signedIn;
    size_t bodyLimit = 0;
    RouteHandler handler;
    // The answer to a body over the limit; payload_too_large unless the route says otherwise.
    std::function<void(httplib::Response&)> refuseBody;
};

// The route table over cpp-httplib: authentication, body limits, errors and the request log.
class Router {
public:
    using Authenticator = std::function<Caller(const httplib::Request&)>;
    using Now = std::function<int64_t()>;

    Router(httplib::Server& http, Authenticator authenticate, Now now);

    void add(Route route);
    // Installs the routes and the shared handlers; call once, after every add.
    void install();

    static constexpr size_t kDefaultBodyBytes = 1024 * 1024;

private:
    struct Entry {
        Route route;
        std::regex path;
    };
    const Entry* find(const httplib::Request& req) const;
    size_t bodyLimit(const httplib::Request& req) const;
    void refuseBody(const httplib::Request& req, httplib::Response& res) const;

    httplib::Server& http_;
    Authenticator authenticate_;
    Now now_;
    std::vector<Entry> entries_;
};

}  // namespace zs
