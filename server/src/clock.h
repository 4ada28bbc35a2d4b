#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace zs {

// Wall clock in milliseconds since the Unix epoch. The offset lets tests move time forward
// (code expiry, resend window) without waiting; it is only ever changed in local debug mode.
// Several processes on one database share it there (`share`): every reading asks the store.
class Clock {
public:
    int64_t nowMs() const {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() +
               (load_ ? load_() : offset_.load());
    }
    void advance(int64_t ms) {
        if (add_)
            add_(ms);
        else
            offset_ += ms;
    }
    void share(std::function<int64_t()> load, std::function<void(int64_t)> add) {
        load_ = std::move(load);
        add_ = std::move(add);
    }

private:
    std::atomic<int64_t> offset_{0};
    std::function<int64_t()> load_;
    std::function<void(int64_t)> add_;
};

}  // namespace zs
