/*
 * Accepts connections in a loop and serves each admitted one through cpp-httplib on a detached
 * thread, while a watchdog thread shuts down those past their deadline. The three kinds of thread
 * share the connection list and the per-address counts under one mutex. Thread-locals lead the
 * route table's static calls back to the connection in hand, whose deadline they move from headers
 * to body to idle. bind() comes before listen(), which blocks until stop() and then waits for the
 * connections to drain.
 */
#include "http_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace zs {

namespace {

// cpp-httplib 0.11 has no public way to serve a socket accepted elsewhere, nor to reach the
// listening socket it bound. Explicit instantiation may name private members, which gives
// pointers to both; the call stays virtual, so the TLS server's handshake runs as usual.
using ProcessFn = bool (httplib::Server::*)(socket_t);
using SocketMember = std::atomic<socket_t> httplib::Server::*;
struct ProcessTag {};
struct SocketTag {};
// Declared at namespace level so that the calls below find them; the friend bodies inside the
// templates define these same functions, and the empty tag picks the overload.
ProcessFn stolen(ProcessTag);
SocketMember stolen(SocketTag);
template <ProcessFn P>
struct StealProcess {
    friend ProcessFn stolen(ProcessTag) { return P; }
};
template <SocketMember S>
struct StealSocket {
    friend SocketMember stolen(SocketTag) { return S; }
};
// Instantiating the templates is what brings the friend definitions into being. One instantiation
// per tag: a second would define the same function again.
template struct StealProcess<&httplib::Server::process_and_close_socket>;
template struct StealSocket<&httplib::Server::svr_sock_>;

// The connection served on this thread, for the route table's calls.
thread_local std::shared_ptr<void> tlConnection;
// Null on a thread that serves no connection, where the static calls return without effect.
thread_local HttpListener* tlListener = nullptr;

std::string peerAddress(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "?";
    char buf[INET6_ADDRSTRLEN] = {};
    if (ss.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&ss)->sin_addr, buf, sizeof buf);
    } else if (ss.ss_family == AF_INET6) {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&ss);
        // An IPv4 client on an IPv6 socket: bytes 12 to 15 hold its IPv4 address, so it is counted
        // and matched under the same text as on an IPv4 socket.
        if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr))
            ::inet_ntop(AF_INET, a6->sin6_addr.s6_addr + 12, buf, sizeof buf);
        else
            ::inet_ntop(AF_INET6, &a6->sin6_addr, buf, sizeof buf);
    }
    return buf;
}

}  // namespace

HttpListener::HttpListener(httplib::Server& http, ConnectionLimits limits,
                           std::vector<std::string> uncounted, bool tls)
    : http_(http), limits_(limits), uncounted_(std::move(uncounted)), tls_(tls) {
    // The library takes whole seconds: 5000 ms gives 5, and 800 ms would give 0, so it is raised
    // to 1.
    http_.set_keep_alive_timeout(std::max<time_t>(1, limits_.keepAliveMs / 1000));
    http_.set_keep_alive_max_count(1000);
    // Per read; the watchdog bounds the whole header and the body's rate.
    http_.set_read_timeout(5, 0);
    http_.set_write_timeout(10, 0);
}

HttpListener::~HttpListener() {
    // Only signals the loop and does not wait; listen() must have returned before the object goes,
    // since its threads use the members.
    stop();
}

int64_t HttpListener::nowMs() {
    // The steady clock, so that setting the system time moves no deadline.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int HttpListener::bind(const std::string& host, int port) {
    const int bound =
        port == 0 ? http_.bind_to_any_port(host) : (http_.bind_to_port(host, port) ? port : -1);
    // The library listens with a backlog of 5: a burst of connections overflows it and the
    // kernel drops their SYNs, which the clients resend only a second later.
    if (bound > 0) ::listen((http_.*stolen(SocketTag{})).load(), limits_.backlog);
    return bound;
}

bool HttpListener::counted(const std::string& address) const {
    // Compared as exact text, so entries must be spelled as peerAddress writes them. The list
    // stays fixed after construction, so admission and release agree on who is counted.
    return std::find(uncounted_.begin(), uncounted_.end(), address) == uncounted_.end();
}

int HttpListener::openConnections() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(connections_.size());
}

bool HttpListener::listen() {
    auto& listening = http_.*stolen(SocketTag{});
    if (listening == INVALID_SOCKET) return false;
    stopping_ = false;
    running_ = true;
    watchdog_ = std::thread([this] { watch(); });
    bool ok = true;
    while (!stopping_) {
        const socket_t lfd = listening;
        if (lfd == INVALID_SOCKET) break;
        pollfd p{lfd, POLLIN, 0};
        // Wakes every 100 ms even without a client, to look at stopping_ again.
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) {
            ok = stopping_;
            break;
        }
        if (ready <= 0) continue;
        const int sock = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        if (sock < 0) {
            // Out of descriptors, the waiting connection stays queued and poll reports it at once;
            // the pause keeps the loop from spinning.
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        auto conn = std::make_shared<Connection>();
        conn->address = peerAddress(sock);
        bool refused = false;
        {
            std::lock_guard lock(mutex_);
            const bool count = counted(conn->address);
            // Checked and registered under one lock. With a limit of 32, an address's 33rd
            // simultaneous connection is refused; uncounted addresses still meet the total.
            refused = static_cast<int>(connections_.size()) >= limits_.maxConnections ||
                      (count && perAddress_[conn->address] >= limits_.perAddress);
            if (!refused) {
                conn->fd = ::dup(sock);
                conn->deadlineMs = nowMs() + limits_.headerMs;
                if (count) ++perAddress_[conn->address];
                connections_.push_back(conn);
            }
        }
        if (refused) {
            // A TLS client expects a handshake, not plain HTTP, so it is closed without an answer.
            if (!tls_) {
                static const char busy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                    "Content-Length: 25\r\nConnection: close\r\n\r\n{\"message\":\"server_busy\"}";
                ::send(sock, busy, sizeof busy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            }
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            continue;
        }
        // Already listed before its thread starts, so the drain below cannot miss it; the wait for
        // an empty list stands in for a join.
        std::thread([this, sock, conn] { serve(sock, conn); }).detach();
    }
    // Connections idle or still in their headers are ended; answers under way are finished.
    {
        std::unique_lock lock(mutex_);
        for (auto& c : connections_)
            if (!c->inRequest) ::shutdown(c->fd, SHUT_RDWR);
        if (!idle_.wait_for(lock, std::chrono::seconds(30), [&] { return connections_.empty(); })) {
            // Answers that would not finish: ended, and waited for.
            for (auto& c : connections_) ::shutdown(c->fd, SHUT_RDWR);
            idle_.wait(lock, [&] { return connections_.empty(); });
        }
    }
    // The loop may also have ended on a poll error; the watchdog leaves only once this is set.
    stopping_ = true;
    wake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    running_ = false;
    return ok;
}

void HttpListener::serve(int sock, std::shared_ptr<Connection> conn) {
    tlConnection = conn;
    tlListener = this;
    (http_.*stolen(ProcessTag{}))(sock);  // closes sock
    tlConnection.reset();
    tlListener = nullptr;
    std::lock_guard lock(mutex_);
    // Unlisted before its descriptor is closed, under the same lock, so the watchdog never shuts
    // down a number that has been reused.
    connections_.erase(std::remove(connections_.begin(), connections_.end(), conn),
                       connections_.end());
    // Dropped at zero, so the map does not grow with each address ever seen.
    if (counted(conn->address) && --perAddress_[conn->address] <= 0)
        perAddress_.erase(conn->address);
    ::close(conn->fd);
    if (connections_.empty()) idle_.notify_all();
}

void HttpListener::watch() {
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(200));
        const int64_t now = nowMs();
        for (auto& c : connections_)
            if (!c->killed && now > c->deadlineMs) {
                // Shut down once, not closed: the library's blocked read or write returns, and
                // serve() then cleans up.
                c->killed = true;
                ::shutdown(c->fd, SHUT_RDWR);
            }
        // Stays until the list is empty, so deadlines still hold while the last answers drain.
        if (stopping_ && connections_.empty()) break;
    }
}

void HttpListener::headersRead(size_t bodyLength) {
    if (!tlListener) return;
    auto* self = tlListener;
    auto* c = static_cast<Connection*>(tlConnection.get());
    std::lock_guard lock(self->mutex_);
    // At 16384 bytes a second, a body of 1048576 bytes gets 64000 ms; with the 10000 ms below, 74
    // seconds in all. The rate must not be zero.
    const int64_t bodyMs =
        static_cast<int64_t>(bodyLength) * 1000 / self->limits_.minBodyBytesPerSecond;
    c->inRequest = true;
    // The body's time, plus the header time-out again for the work and the answer.
    c->deadlineMs = nowMs() + self->limits_.headerMs + bodyMs;
}

void HttpListener::answered() {
    if (!tlListener) return;
    auto* self = tlListener;
    auto* c = static_cast<Connection*>(tlConnection.get());
    std::lock_guard lock(self->mutex_);
    c->inRequest = false;
    if (c->closeAfter || self->stopping_) {
        c->killed = true;
        ::shutdown(c->fd, SHUT_RDWR);
        return;
    }
    // The idle span plus the next request's headers: 5 + 10 = 15 seconds by default.
    c->deadlineMs = nowMs() + self->limits_.keepAliveMs + self->limits_.headerMs;
}

void HttpListener::closeAfterAnswer() {
    if (!tlListener) return;
    auto* self = tlListener;
    std::lock_guard lock(self->mutex_);
    // Only noted here, since a shutdown now would cut off the answer; answered() acts on it.
    static_cast<Connection*>(tlConnection.get())->closeAfter = true;
}

void HttpListener::stop() {
    stopping_ = true;
    auto& listening = http_.*stolen(SocketTag{});
    // The exchange hands the descriptor to one caller only, so a repeated stop(), as from the
    // destructor, closes nothing twice.
    const socket_t s = listening.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) {
        ::shutdown(s, SHUT_RDWR);
        ::close(s);
    }
}

}  // namespace zs
