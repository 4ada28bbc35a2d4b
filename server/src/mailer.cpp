/*
 * Delivers each code to the outbox table, then the outbox file, then the log, skipping those that
 * are not set up. Log lines from all threads pass one mutex on their way to a replaceable sink, or
 * to stderr while none is set.
 */
#include "mailer.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "storage.h"

namespace zs {

namespace {
std::mutex logMutex;
// Callers hold logMutex: the returned reference is to shared state that setLogSink may replace.
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void setLogSink(std::function<void(const std::string&)> s) {
    std::lock_guard lock(logMutex);
    sink() = std::move(s);
}

void logLine(const std::string& line) {
    std::lock_guard lock(logMutex);
    // The sink runs with logMutex held, so it must not call logLine or setLogSink itself.
    if (sink())
        sink()(line);
    else
        std::cerr << line << '\n' << std::flush;
}

void Mailer::sendCode(const std::string& email, const std::string& purpose, const std::string& code,
                      const std::string& atIso) {
    if (store_) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        store_->transaction([&] {
            store_->queueMail(Mail{0, atIso, email, purpose, code, nowMs});
        });
    }
    nlohmann::ordered_json line = {
        {"at", atIso}, {"to", email}, {"purpose", purpose}, {"code", code}};
    if (!path_.empty()) {
        // Keeps lines of concurrent mails from mixing in the file.
        std::lock_guard lock(mutex_);
        std::ofstream out(path_, std::ios::app);
        out << line.dump() << '\n';
    }
    if (local_) logLine("mail " + purpose + " code for " + email + ": " + code);
}

}  // namespace zs
