#pragma once

#include <cstdint>

#include "api_server.h"
#include "clock.h"
#include "file_store.h"
#include "mailer.h"
#include "storage.h"

namespace zs {

// What the services and controllers of one server share.
struct ServerContext {
    Storage& store;
    ServerConfig config;
    Clock& clock;
    Mailer& mailer;
    FileStore& files;  // attachment and ticket files

    int64_t now() const { return clock.nowMs(); }
};

}  // namespace zs
