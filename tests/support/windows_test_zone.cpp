// Linked into every test program of the Windows build: the tests pin their zone with TZ (a zone
// name), which on Windows only the program's own start-up rule turns into the system's zone.
#include "utils/clock.h"

#include <QtGlobal>

namespace {
void pinZone() {
    Clock::pinSystemZone();
}
}  // namespace
Q_CONSTRUCTOR_FUNCTION(pinZone)
