#include "http_plumbing.h"

#include <zlib.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "http_listener.h"
#include "mailer.h"
#include "validation.h"

namespace zs {

using namespace validation;

void fail(int status, const std::string& message) {
    throw HttpError{status, Json{{"message", message}}};
}

void failFields(const Json& errors) {
    throw HttpError{422, Json{{"message", "validation_failed"}, {"errors", errors}}};
}

void sendJson(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

namespace {

// Whether the client lists gzip among the codings it accepts (and has not refused it with q=0).
bool acceptsGzip(const httplib::Request& req) {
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
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    const size_t written = out.size() - z.avail_out;
    deflateEnd(&z);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

// Deepest bracket nesting outside strings; cheap enough for the large sync bodies.
int nestingDepth(const std::string& text) {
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

}  // namespace

// A large JSON answer, compressed here when the client takes gzip. The content type carries a
// charset so that the library does not compress it a second time.
void sendLargeJson(const httplib::Request& req, httplib::Response& res, std::string body) {
    res.status = 200;
    constexpr size_t kWorthCompressing = 1024;
    if (body.size() >= kWorthCompressing && body.size() < (size_t(1) << 31) && acceptsGzip(req)) {
        if (auto packed = gzipFast(body)) {
            res.set_header("Content-Encoding", "gzip");
            res.set_header("Vary", "Accept-Encoding");
            res.set_content(std::move(*packed), "application/json; charset=utf-8");
            return;
        }
    }
    res.set_content(std::move(body), "application/json; charset=utf-8");
}

Json parseBody(const httplib::Request& req) {
    if (trim(req.body).empty()) return Json::object();
    // Deep nesting is refused before parsing: later dumps and copies recurse per level.
    if (nestingDepth(req.body) > 64) fail(400, "json_too_deep");
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) fail(400, "invalid_json");
    return body;
}

std::optional<std::string> Fields::text(const char* key, bool required, size_t maxChars) {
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

std::optional<bool> Fields::boolean(const char* key, bool required) {
    auto it = body_.find(key);
    if (it == body_.end() || it->is_null()) {
        if (required) add(key, std::string("The ") + key + " field is required.");
        return std::nullopt;
    }
    if (!it->is_boolean()) {
        add(key, std::string("The ") + key + " must be true or false.");
        return std::nullopt;
    }
    return it->get<bool>();
}

void Fields::add(const std::string& key, const std::string& text) {
    if (!errors_.contains(key)) errors_[key] = Json::array();
    errors_[key].push_back(text);
}

// ---- route table -----------------------------------------------------------------------

namespace {

// The largest body any route takes; chunked bodies are refused, so this only bounds what a
// route's own limit already allows.
constexpr size_t kLargestBody = 64 * 1024 * 1024;
// A body a little over its route's limit is still read (after the caller's token passed) and
// then refused: closing under a client that is still sending resets the connection, and the
// client would never see the answer. Only far larger bodies are refused unread.
constexpr size_t kReadOverLimit = 2 * 1024 * 1024;

// The caller found from the headers, handed from the pre-routing step to the route's handler;
// cpp-httplib runs both on the connection's thread, one request after the other.
thread_local const httplib::Request* stashedFor = nullptr;
thread_local Caller stashedCaller;

// The body length a request declares: nothing without a body, absent when the framing is
// unclear (several or malformed Content-Length headers, or a transfer coding).
std::optional<size_t> declaredLength(const httplib::Request& req, bool& framingBad) {
    framingBad = false;
    const size_t count = req.get_header_value_count("Content-Length");
    if (req.has_header("Transfer-Encoding")) {
        framingBad = true;
        return std::nullopt;
    }
    if (count == 0) return size_t(0);
    const auto header = req.get_header_value("Content-Length");
    if (count > 1 || header.empty() || header.size() > 18 ||
        header.find_first_not_of("0123456789") != std::string::npos) {
        framingBad = true;
        return std::nullopt;
    }
    return static_cast<size_t>(std::stoull(header));
}

}  // namespace

Router::Router(httplib::Server& http, Authenticator authenticate, Now now)
    : http_(http), authenticate_(std::move(authenticate)), now_(std::move(now)) {}

void Router::add(Route route) {
    const std::string full = "/api/v1/" + route.pattern;
    entries_.push_back(Entry{std::move(route), std::regex(full)});
}

const Router::Entry* Router::find(const httplib::Request& req) const {
    for (const auto& e : entries_)
        if (e.route.method == req.method && std::regex_match(req.path, e.path)) return &e;
    return nullptr;
}

size_t Router::bodyLimit(const httplib::Request& req) const {
    const auto* e = find(req);
    return e ? e->route.bodyLimit : kDefaultBodyBytes;
}

void Router::refuseBody(const httplib::Request& req, httplib::Response& res) const {
    const auto* e = find(req);
    if (e && e->route.refuseBody)
        e->route.refuseBody(res);
    else
        sendJson(res, 413, Json{{"message", "payload_too_large"}});
}

void Router::install() {
    using R = const httplib::Request&;
    using W = httplib::Response&;
    for (const auto& e : entries_) {
        const std::string full = "/api/v1/" + e.route.pattern;
        const Route* route = &e.route;
        httplib::Server::Handler h = [this, route](R req, W res) {
            try {
                size_t size = req.body.size();
                for (const auto& [name, part] : req.files) size += part.content.size();
                if (size > route->bodyLimit) return refuseBody(req, res);
                Caller caller;
                if (stashedFor == &req) {
                    caller = std::move(stashedCaller);
                    stashedFor = nullptr;
                } else if (route->access == Access::signedIn) {
                    caller = authenticate_(req);
                }
                route->handler(req, res, caller);
            } catch (const HttpError& e) {
                sendJson(res, e.status, e.body);
            } catch (const StorageFull& e) {
                logLine(std::string("disk full: ") + e.what());
                sendJson(res, 507, Json{{"message", "server_storage_full"}});
            } catch (const std::exception& e) {
                logLine(std::string("error: ") + e.what());
                sendJson(res, 500, Json{{"message", "server_error"}});
            }
        };
        if (route->method == "GET") http_.Get(full, h);
        if (route->method == "POST") http_.Post(full, h);
        if (route->method == "PUT") http_.Put(full, h);
        if (route->method == "DELETE") http_.Delete(full, h);
    }

    http_.set_payload_max_length(kLargestBody + kReadOverLimit);
    // An answer goes out as headers, then body: with Nagle's rule the body waits for the client's
    // delayed acknowledgement, some 40 ms on every request of a keep-alive connection.
    http_.set_tcp_nodelay(true);
    // Everything a request's headers decide is decided before its body is read: the framing,
    // the caller's token and the route's body limit. An answer given here closes the
    // connection, since the body was left unread.
    http_.set_pre_routing_handler([this](R q, W s) {
        stashedFor = nullptr;
        auto refuse = [&](auto&& answer) {
            s.set_header("Connection", "close");
            HttpListener::closeAfterAnswer();
            answer();
            return httplib::Server::HandlerResponse::Handled;
        };
        bool framingBad = false;
        const auto length = declaredLength(q, framingBad);
        if (framingBad) return refuse([&] { sendJson(s, 400, Json{{"message", "bad_request"}}); });
        HttpListener::headersRead(*length);
        const Entry* e = find(q);
        const size_t limit = e ? e->route.bodyLimit : kDefaultBodyBytes;
        if (e && e->route.access == Access::signedIn) {
            try {
                stashedCaller = authenticate_(q);
                stashedFor = &q;
            } catch (const HttpError& err) {
                return refuse([&] { sendJson(s, err.status, err.body); });
            } catch (const StorageFull& err) {
                logLine(std::string("disk full: ") + err.what());
                return refuse([&] { sendJson(s, 507, Json{{"message", "server_storage_full"}}); });
            } catch (const std::exception& err) {
                logLine(std::string("error: ") + err.what());
                return refuse([&] { sendJson(s, 503, Json{{"message", "server_busy"}}); });
            }
        }
        if (*length > limit + kReadOverLimit) return refuse([&] { refuseBody(q, s); });
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_.set_error_handler([this](R q, W s) {
        if (!s.body.empty()) return;
        std::string message = "bad_request";
        if (s.status == 404) {
            message = "not_found";
            for (const auto& e : entries_)
                if (std::regex_match(q.path, e.path)) {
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
    http_.set_exception_handler([](R, W s, std::exception_ptr) {
        sendJson(s, 500, Json{{"message", "server_error"}});
    });
    http_.set_logger([this](R q, const httplib::Response& s) {
        // Paths carry no secrets; bodies and headers (passwords, codes, tokens) are never logged.
        HttpListener::answered();
        logLine(isoUtc(now_()) + " " + q.method + " " + q.path + " " + std::to_string(s.status) +
                " " + std::to_string(s.body.size()));
    });
}

}  // namespace zs
