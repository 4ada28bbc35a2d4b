#pragma once

#include <cstdint>

#include "api_server.h"
#include "clock.h"
#include "mailer.h"
#include "storage.h"

namespace zs {

// What the services and controllers of one server share.
struct ServerContext {
    Storage& store;
    ServerConfig config;
    Clock& clock;
    Mailer& mailer;

    int64_t now() const { return clock.nowMs(); }
};

}  // namespace zs
