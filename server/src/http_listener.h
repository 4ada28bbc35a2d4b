#pragma once
// The server's own accept loop in front of cpp-httplib. The library's pool of max(8, cores - 1)
// threads is held by as many silent or slow connections, and its only time-out is per read,
// which a client sending one byte every few seconds never meets. Here every connection gets its
// own thread (so a slow one holds only itself), connections are capped in total and per client
// address, and a watchdog closes a connection whose request headers take longer than the header
// time-out or whose body arrives slower than the minimum rate.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zs {

struct ConnectionLimits {
    int maxConnections = 2000;
    int perAddress = 32;  // trusted proxies are not counted
    int64_t headerMs =
        10'000;  // from connecting (or the last answer) to a request's end of headers
    int64_t keepAliveMs = 5'000;  // an idle connection between requests
    int64_t minBodyBytesPerSecond = 16 * 1024;
    int backlog = 1024;  // connections waiting to be accepted
};

class HttpListener {
public:
    HttpListener(httplib::Server& http, ConnectionLimits limits, std::vector<std::string> uncounted,
                 bool tls);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    int bind(const std::string& host, int port);
    bool listen();
    void stop();
    bool isRunning() const { return running_; }

    // Called on a request's thread by the route table.
    static void headersRead(size_t bodyLength);  // before the body is read
    static void answered();                      // after the answer went out
    static void closeAfterAnswer();              // the body was left unread

    int openConnections();

private:
    struct Connection {
        int fd = -1;  // our own duplicate: a shutdown through it never hits a reused number
        std::string address;
        int64_t deadlineMs = 0;
        bool inRequest = false;  // between its headers and its answer
        bool closeAfter = false;
        bool killed = false;
    };

    void serve(int sock, std::shared_ptr<Connection> conn);
    void watch();
    bool counted(const std::string& address) const;
    static int64_t nowMs();

    httplib::Server& http_;
    ConnectionLimits limits_;
    std::vector<std::string> uncounted_;
    bool tls_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable idle_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::map<std::string, int> perAddress_;
    std::thread watchdog_;
};

}  // namespace zs
