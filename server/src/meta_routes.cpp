/*
 * Answers the client's question about the current version, filling fixed defaults with whatever
 * the settings table holds, and in local debugging moves the clock. mount() adds both routes to
 * the router, open to callers who are not signed in.
 */
#include "controllers.h"

namespace zs {

void MetaController::appMeta(const HttpRequest&, HttpResponse& res, const Caller&) {
    Json out{{"latest_version", "1.0.0"},
             {"force_update", false},
             {"update_message", ""},
             {"links", Json::object()}};
    // The reads share one transaction, which the PostgreSQL storage demands for each call.
    ctx.store.transaction([&] {
        if (auto v = ctx.store.setting("meta.latest_version")) out["latest_version"] = *v;
        if (auto v = ctx.store.setting("meta.force_update")) out["force_update"] = *v == "true";
        if (auto v = ctx.store.setting("meta.update_message")) out["update_message"] = *v;
        if (auto v = ctx.store.setting("meta.links")) {
            // Parsing with exceptions off turns bad JSON into a discarded value, which is not an
            // object, so the empty default stays.
            auto links = Json::parse(*v, nullptr, false);
            if (links.is_object()) out["links"] = links;
        }
    });
    sendJson(res, 200, out);
}

void MetaController::debugClock(const HttpRequest& q, HttpResponse& s, const Caller&) {
    const Json body = parseBody(q);
    auto it = body.find("advance_ms");
    // The type is tested before the value is read: 2.5 and "5" are refused, as is -1, while 0
    // passes and just reports the time.
    if (it == body.end() || !it->is_number_integer() || it->get<int64_t>() < 0)
        failFields(Json{{"advance_ms", {"The advance_ms must be a non-negative integer."}}});
    ctx.clock.advance(it->get<int64_t>());
    sendJson(s, 200, Json{{"now_ms", ctx.now()}});
}

void MetaController::mount(Router& router) {
    using R = const HttpRequest&;
    using W = HttpResponse&;
    using C = const Caller&;
    router.add({"GET",
                "app/meta",
                Access::open,
                limits::kSmallBodyBytes,
                [this](R q, W s, C c) { appMeta(q, s, c); },
                {}});
    // Without both flags the route is not registered at all.
    if (ctx.config.local && ctx.config.debugClock)
        router.add({"POST",
                    "debug/clock",
                    Access::open,
                    limits::kSmallBodyBytes,
                    [this](R q, W s, C c) { debugClock(q, s, c); },
                    {}});
}

}  // namespace zs
