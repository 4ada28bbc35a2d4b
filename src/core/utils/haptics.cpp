#include "utils/haptics.h"

namespace {
std::function<void(Haptics::Pulse)>& backend() {
    static std::function<void(Haptics::Pulse)> fn;
    return fn;
}

void send(Haptics::Pulse pulse) {
    try {
        if (auto& fn = backend()) fn(pulse);
    } catch (...) {
        // Feedback is a nicety; it must never break the action that asked for it.
    }
}
}  // namespace

namespace Haptics {
void tick() { send(Pulse::Tick); }
void start() { send(Pulse::Start); }
void success() { send(Pulse::Success); }
void setBackend(std::function<void(Pulse)> fn) { backend() = std::move(fn); }
}  // namespace Haptics
