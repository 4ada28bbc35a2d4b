/*
 * Puts the server together around one shared context and exposes it through a thin public class.
 * Construction wires storage, services, controllers, router and listener, then mounts the routes;
 * bind claims the port and listen serves until stop. An unusable TLS setup ends construction with
 * an exception, so no half-built server can be bound.
 */
#include "api_server.h"

#include <stdexcept>

#include "auth_service.h"
#include "controllers.h"
#include "file_store.h"
#include "http_plumbing.h"
#include "server_context.h"
#include "sync_service.h"

namespace zs {

// Members are built in the order declared here, and the order matters: ctx refers to *files, http
// reads ctx.config, and the router and listener use *http. Destruction runs backwards, so the
// router goes before the controllers its handlers point to.
struct ApiServer::Impl {
    // Behind the interface so that an object store can take the folder's place.
    std::unique_ptr<FileStore> files;
    ServerContext ctx;
    std::unique_ptr<httplib::Server> http;
    AuthService auth;
    SyncService syncService;
    AuthController authRoutes;
    SyncController syncRoutes;
    AttachmentController attachmentRoutes;
    TicketController ticketRoutes;
    MetaController metaRoutes;
    Router router;
    HttpListener listener;

    Impl(Storage& s, ServerConfig c, Clock& cl, Mailer& m)
        : files(std::make_unique<FolderFileStore>(c.dataDir)),
          ctx{s, std::move(c), cl, m, *files},
          http(makeHttp(ctx.config)),
          auth(ctx),
          syncService(s),
          authRoutes(ctx, auth),
          syncRoutes(ctx, syncService),
          attachmentRoutes(ctx),
          ticketRoutes(ctx),
          metaRoutes(ctx),
          router(
              *http, [this](const httplib::Request& q) { return auth.authenticate(q); },
              [this] { return ctx.now(); }),
          listener(*http, ctx.config.connections, ctx.config.trustedProxies,
                   !ctx.config.tlsCert.empty()) {
        m.queueIn(s);
        authRoutes.mount(router);
        syncRoutes.mount(router);
        attachmentRoutes.mount(router);
        ticketRoutes.mount(router);
        metaRoutes.mount(router);
        router.install();
        removeOrphanFiles(ctx.files, ctx.store);
    }

    static std::unique_ptr<httplib::Server> makeHttp(const ServerConfig& config) {
        // One path without the other is refused; a lone key would otherwise pass the next test and
        // start plain HTTP.
        if (config.tlsCert.empty() != config.tlsKey.empty())
            throw std::runtime_error("TLS needs both a certificate and a key");
        if (config.tlsCert.empty()) return std::make_unique<httplib::Server>();
        auto tls =
            std::make_unique<httplib::SSLServer>(config.tlsCert.c_str(), config.tlsKey.c_str());
        // The SSLServer constructor does not throw on unreadable or mismatched files, so its state
        // is asked here.
        if (!tls->is_valid())
            throw std::runtime_error("cannot use the TLS certificate " + config.tlsCert +
                                     " and key " + config.tlsKey);
        return tls;
    }
};

ApiServer::ApiServer(Storage& storage, ServerConfig config, Clock& clock, Mailer& mailer)
    : d(std::make_unique<Impl>(storage, std::move(config), clock, mailer)) {}

ApiServer::~ApiServer() = default;

int ApiServer::bind(const std::string& host, int port) {
    return d->listener.bind(host, port);
}

bool ApiServer::listen() {
    return d->listener.listen();
}
void ApiServer::stop() {
    d->listener.stop();
}
bool ApiServer::isRunning() const {
    return d->listener.isRunning();
}

}  // namespace zs
