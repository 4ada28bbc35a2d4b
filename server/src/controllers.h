#pragma once
// One controller per area of the API: each mounts its routes on the route table, declaring there
// which need a signed-in caller and how large a body each takes, and answers them over its
// services.

#include <httplib.h>

#include <string>
#include <utility>
#include <vector>

#include "auth_service.h"
#include "http_plumbing.h"
#include "server_context.h"
#include "sync_service.h"

namespace zs {

using HttpRequest = httplib::Request;
using HttpResponse = httplib::Response;

// auth/* and me*: sign-in, registration, codes, the profile and the account.
class AuthController {
public:
    AuthController(ServerContext& ctx, AuthService& auth) : ctx(ctx), auth_(auth) {}
    void mount(Router& router);

private:
    void login(const HttpRequest&, HttpResponse&, const Caller&);
    void loginVerify(const HttpRequest&, HttpResponse&, const Caller&);
    void registerUser(const HttpRequest&, HttpResponse&, const Caller&);
    void verify(const HttpRequest&, HttpResponse&, const Caller&);
    void resend(const HttpRequest&, HttpResponse&, const Caller&);
    void forgot(const HttpRequest&, HttpResponse&, const Caller&);
    void reset(const HttpRequest&, HttpResponse&, const Caller&);
    void updateMe(const HttpRequest&, HttpResponse&, const Caller&);
    void deleteMe(const HttpRequest&, HttpResponse&, const Caller&);
    void changePassword(const HttpRequest&, HttpResponse&, const Caller&);
    void twoFactor(const HttpRequest&, HttpResponse&, const Caller&);
    // Mails a code for `purpose` to an eligible account; every address gets the same answer.
    void mailCodeTo(const HttpRequest&, HttpResponse&, const std::string& purpose,
                    const std::function<bool(const User&)>& eligible);

    ServerContext& ctx;
    AuthService& auth_;
};

// sync: the push and pull of records.
class SyncController {
public:
    SyncController(ServerContext& ctx, SyncService& sync) : ctx(ctx), sync_(sync) {}
    void mount(Router& router);

private:
    void sync(const HttpRequest&, HttpResponse&, const Caller&);

    ServerContext& ctx;
    SyncService& sync_;
};

// attachments*: the account's file storage.
class AttachmentController {
public:
    explicit AttachmentController(ServerContext& ctx) : ctx(ctx) {}
    void mount(Router& router);

private:
    void storageInfo(const HttpRequest&, HttpResponse&, const Caller&);
    void upload(const HttpRequest&, HttpResponse&, const Caller&);
    void download(const HttpRequest&, HttpResponse&, const Caller&);
    void removeAttachment(const HttpRequest&, HttpResponse&, const Caller&);
    int64_t storageLimit(const User& u) const {
        return u.storageLimit ? *u.storageLimit : ctx.config.defaultStorageLimit;
    }

    ServerContext& ctx;
};

// tickets*: support conversations with their images.
class TicketController {
public:
    explicit TicketController(ServerContext& ctx) : ctx(ctx) {}
    void mount(Router& router);

private:
    void ticketList(const HttpRequest&, HttpResponse&, const Caller&);
    void ticketCreate(const HttpRequest&, HttpResponse&, const Caller&);
    void ticketThread(const HttpRequest&, HttpResponse&, const Caller&);
    void ticketReply(const HttpRequest&, HttpResponse&, const Caller&);
    void ticketClose(const HttpRequest&, HttpResponse&, const Caller&);
    void ticketAttachmentBytes(const HttpRequest&, HttpResponse&, const Caller&);
    Json ticketJson(const Ticket& t) const;
    Json messageJson(const TicketMessage& m) const;
    std::vector<std::pair<std::string, std::string>> ticketImages(const HttpRequest& req);
    void storeTicketMessage(const User& user, Ticket& ticket, const std::string& body,
                            bool fromAdmin,
                            const std::vector<std::pair<std::string, std::string>>& images);

    ServerContext& ctx;
};

// app/meta, and the test clock of local debug mode.
class MetaController {
public:
    explicit MetaController(ServerContext& ctx) : ctx(ctx) {}
    void mount(Router& router);

private:
    void appMeta(const HttpRequest&, HttpResponse&, const Caller&);
    void debugClock(const HttpRequest&, HttpResponse&, const Caller&);

    ServerContext& ctx;
};

}  // namespace zs
