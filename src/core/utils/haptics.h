#pragma once

#include <functional>

// Feedback pulses. Desktops mostly have none; whatever the platform layer does, a failure
// never reaches the caller.
namespace Haptics {

enum class Pulse { Tick, Start, Success };

void tick();
void start();
void success();

// The platform layer's call; tests install a recorder.
void setBackend(std::function<void(Pulse)> backend);

}  // namespace Haptics
