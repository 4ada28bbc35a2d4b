#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace zs {

// One line to the server log (stderr unless replaced); thread-safe.
void logLine(const std::string& line);
void setLogSink(std::function<void(const std::string&)> sink);

class Storage;

// Delivers the e-mailed codes. Every message goes to the outbox table of the database, which
// every server process shares and a mail relay empties (`admin outbox --take`), and, unless the
// path is empty, as one JSON line to the outbox file; in local mode it is also written to the
// log so that a developer can read the code without any mail set-up.
class Mailer {
public:
    Mailer(std::string outboxPath, bool local) : path_(std::move(outboxPath)), local_(local) {}
    // The database whose outbox table receives the mails (the server's own, set by ApiServer).
    void queueIn(Storage& store) { store_ = &store; }
    void sendCode(const std::string& email, const std::string& purpose, const std::string& code,
                  const std::string& atIso);
    const std::string& outboxPath() const { return path_; }

private:
    std::string path_;
    bool local_;
    Storage* store_ = nullptr;
    std::mutex mutex_;
};

}  // namespace zs
