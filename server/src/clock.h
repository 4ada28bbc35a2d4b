#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zs {

// Wall clock in milliseconds since the Unix epoch. The offset lets tests move time forward
// (code expiry, resend window) without waiting; it is only ever changed in local debug mode.
class Clock {
public:
    int64_t nowMs() const {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + offset_.load();
    }
    void advance(int64_t ms) { offset_ += ms; }

private:
    std::atomic<int64_t> offset_{0};
};

}  // namespace zs
