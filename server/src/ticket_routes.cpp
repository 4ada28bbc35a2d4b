/*
 * Serves a signed-in user's support tickets: listing, opening, reading, replying, closing and
 * downloading attached images. Opening and replying both validate their form, collect the images
 * and pass through storeTicketMessage, which keeps database rows and files in step. Files are
 * staged first and put in their final place as the last step of the transaction that inserts the
 * rows. Handlers that take a ticket or attachment id compare the ticket's owner with the caller
 * and answer 404 on a mismatch, the same as for an id that does not exist.
 */
#include <filesystem>
#include <set>

#include "controllers.h"
#include "crypto.h"
#include "file_store.h"
#include "validation.h"

namespace fs = std::filesystem;

namespace zs {

using namespace validation;

// messagesCount and unread are filled only when the store reads a ticket, so pass one that was
// read after the latest change.
Json TicketController::ticketJson(const Ticket& t) const {
    return Json{{"id", t.id},
                {"subject", t.subject},
                {"category", t.category},
                {"priority", t.priority},
                {"status", t.status},
                {"created_at", isoUtc(t.createdMs)},
                {"last_message_at", isoUtc(t.lastMessageMs)},
                {"messages_count", t.messagesCount},
                {"unread", t.unread}};
}

// The stored file name stays out of the answer; a client fetches an attachment by its id.
Json TicketController::messageJson(const TicketMessage& m) const {
    Json atts = Json::array();
    for (const auto& a : m.attachments)
        atts.push_back(
            Json{{"id", a.id}, {"name", a.name}, {"mime", a.mime}, {"size_bytes", a.size}});
    return Json{{"id", m.id},
                {"from_admin", m.fromAdmin},
                {"body", m.body},
                {"created_at", isoUtc(m.createdMs)},
                {"attachments", atts}};
}

void TicketController::ticketList(const httplib::Request&, httplib::Response& res,
                                  const Caller& caller) {
    const auto& auth = caller;
    Json list = Json::array();
    ctx.store.transaction([&] {
        for (const auto& t : ctx.store.ticketsOfUser(auth.user.id)) list.push_back(ticketJson(t));
    });
    sendJson(res, 200, Json{{"tickets", list}});
}

// Returns pairs of display name and bytes, in the order the parts are iterated. One bad image
// refuses the whole form, before anything is staged.
std::vector<std::pair<std::string, std::string>> TicketController::ticketImages(
    const httplib::Request& req) {
    static const std::set<std::string> exts = {"jpg", "jpeg", "png", "webp", "heic", "heif", "gif"};
    std::vector<std::pair<std::string, std::string>> images;
    for (const auto& [key, part] : req.files) {
        // A prefix test, so images, images[] and images[0] all count. A part without a file name,
        // as an empty file input sends, is skipped and does not count towards the three.
        if (key.rfind("images", 0) != 0) continue;
        if (part.filename.empty()) continue;
        if (!exts.count(lowerExt(part.filename)))
            failFields(Json{{"images", {"Only images may be attached."}}});
        if (static_cast<int64_t>(part.content.size()) > limits::kTicketImageBytes)
            failFields(Json{{"images", {"An image may not be greater than 4096 kilobytes."}}});
        // An unusable name becomes, say, image.png. The extension has to survive because the MIME
        // type is derived from it, both when storing and when downloading.
        std::string name = isValidUtf8(part.filename) && codePoints(part.filename) <= 255
                               ? part.filename
                               : "image." + lowerExt(part.filename);
        images.emplace_back(name, part.content);
    }
    if (images.size() > 3) failFields(Json{{"images", {"At most 3 images may be attached."}}});
    return images;
}

// An id of 0 asks for the ticket to be inserted along with the message. Otherwise the ticket must
// exist, and other fields the caller changed, such as the status, are saved by the same
// updateTicket call. The ticket's id and lastMessageMs are updated in place, but its message count
// is not, so callers read it again before answering.
void TicketController::storeTicketMessage(
    const User& user, Ticket& ticket, const std::string& body, bool fromAdmin,
    const std::vector<std::pair<std::string, std::string>>& images) {
    std::vector<std::pair<std::string, std::string>> written;  // stored name, staged handle
    // A new ticket and its first message are one write: a failure leaves neither.
    const bool isNew = ticket.id == 0;
    try {
        for (const auto& [name, bytes] : images) {
            // The name on disk is random, so equal upload names cannot collide and the client's
            // text never becomes part of a file key.
            const auto stored = crypto::newToken().substr(0, 32);
            // Staging happens outside the transaction, so writing the bytes does not prolong it.
            // written[i] always belongs to images[i], which the attachment rows below depend on.
            written.emplace_back(stored, ctx.files.stage(ticketFileKey(user.id, stored), bytes));
        }
        ctx.store.transaction([&] {
            // isNew was fixed before the transaction because ticket.id stops being 0 here. If the
            // backend rolls back and runs the body again, the ticket must be inserted again.
            if (isNew) ticket.id = ctx.store.insertTicket(ticket);
            TicketMessage m{0, ticket.id, fromAdmin, body, ctx.now(), false, {}};
            m.id = ctx.store.insertTicketMessage(m);
            for (size_t i = 0; i < images.size(); ++i) {
                TicketAttachment a{0,
                                   m.id,
                                   ticket.id,
                                   images[i].first,
                                   mimeForExt(lowerExt(images[i].first)),
                                   static_cast<int64_t>(images[i].second.size()),
                                   written[i].first};
                ctx.store.insertTicketAttachment(a);
            }
            // The ticket takes the message's own stamp rather than a second clock reading, so the
            // two agree exactly.
            ticket.lastMessageMs = m.createdMs;
            ctx.store.updateTicket(ticket);
            // Durable before the rows naming them commit.
            for (const auto& [stored, staged] : written)
                ctx.files.place(staged, ticketFileKey(user.id, stored));
        });
    } catch (...) {
        // Also covers a failure halfway through staging: only the files staged so far are in the
        // list.
        for (const auto& w : written) ctx.files.discard(w.second);
        // The rolled-back id names no row, so the caller's ticket goes back to being a new one.
        if (isNew) ticket.id = 0;
        throw;
    }
}

void TicketController::ticketCreate(const httplib::Request& req, httplib::Response& res,
                                    const Caller& caller) {
    const auto& auth = caller;
    if (!req.is_multipart_form_data()) fail(400, "multipart_required");
    // Absent parts stay absent in the object, which lets Fields tell a missing value from an empty
    // one.
    Json fields = Json::object();
    for (const char* key : {"subject", "category", "priority", "body"})
        if (req.has_file(key)) fields[key] = req.get_file_value(key).content;
    Fields f(fields);
    const auto subject = f.text("subject", true, 160);
    const auto category = f.text("category", false, 20);
    const auto priority = f.text("priority", false, 20);
    const auto body = f.text("body", true, 5000);
    static const std::set<std::string> categories = {"technical", "billing", "suggestion", "other"};
    static const std::set<std::string> priorities = {"low", "normal", "high"};
    // Category and priority may be left out; only a value that was sent is compared with the list.
    if (category && !categories.count(*category)) f.add("category", "The category is not valid.");
    if (priority && !priorities.count(*priority)) f.add("priority", "The priority is not valid.");
    if (subject && !isValidUtf8(*subject)) f.add("subject", "The subject must be UTF-8 text.");
    if (body && !isValidUtf8(*body)) f.add("body", "The body must be UTF-8 text.");
    // Problems are gathered above and raised together here. This must come before subject and body
    // are dereferenced below, as either may be empty until then.
    f.check();
    const auto images = ticketImages(req);
    // The id of 0 makes storeTicketMessage insert the ticket. Without a choice from the user it is
    // filed as technical with normal priority.
    Ticket t{0,
             auth.user.id,
             trim(*subject),
             category.value_or("technical"),
             priority.value_or("normal"),
             "open",
             ctx.now(),
             ctx.now(),
             0,
             0};
    storeTicketMessage(auth.user, t, trim(*body), false, images);
    // The local copy still says 0 messages; reading it back fills in the counts.
    ctx.store.transaction([&] { t = *ctx.store.ticket(t.id); });
    sendJson(res, 201, Json{{"ticket", ticketJson(t)}});
}

void TicketController::ticketThread(const httplib::Request& req, httplib::Response& res,
                                    const Caller& caller) {
    const auto& auth = caller;
    const int64_t id = std::stoll(req.matches[1]);
    Json out;
    ctx.store.transaction([&] {
        auto t = ctx.store.ticket(id);
        // fail leaves by exception, which rolls the transaction back before anything is marked as
        // read.
        if (!t || t->userId != auth.user.id) fail(404, "not_found");
        Json messages = Json::array();
        for (const auto& m : ctx.store.ticketMessages(id)) messages.push_back(messageJson(m));
        ctx.store.markTicketRead(id);  // the user has now seen support's replies
        // Read again after the marking, so the unread count in the answer already reflects it.
        t = ctx.store.ticket(id);
        out = Json{{"ticket", ticketJson(*t)}, {"messages", messages}};
    });
    sendJson(res, 200, out);
}

// Errors in the text are answered before the ticket is looked up, and the images are examined only
// once the ticket is known to be the caller's.
void TicketController::ticketReply(const httplib::Request& req, httplib::Response& res,
                                   const Caller& caller) {
    const auto& auth = caller;
    const int64_t id = std::stoll(req.matches[1]);
    if (!req.is_multipart_form_data()) fail(400, "multipart_required");
    Json fields = Json::object();
    if (req.has_file("body")) fields["body"] = req.get_file_value("body").content;
    Fields f(fields);
    const auto body = f.text("body", true, 5000);
    if (body && !isValidUtf8(*body)) f.add("body", "The body must be UTF-8 text.");
    f.check();
    std::optional<Ticket> t;
    ctx.store.transaction([&] { t = ctx.store.ticket(id); });
    if (!t || t->userId != auth.user.id) fail(404, "not_found");
    const auto images = ticketImages(req);
    // Only changed in memory here; storeTicketMessage writes it in the same transaction as the
    // message.
    t->status = "open";  // a reply reopens a closed or answered ticket
    storeTicketMessage(auth.user, *t, trim(*body), false, images);
    ctx.store.transaction([&] { t = ctx.store.ticket(id); });
    sendJson(res, 201, Json{{"ticket", ticketJson(*t)}});
}

// Closing a closed ticket succeeds and gives the same answer. Closing adds no message, so the
// counts from the first read still hold and no second read is needed.
void TicketController::ticketClose(const httplib::Request& req, httplib::Response& res,
                                   const Caller& caller) {
    const auto& auth = caller;
    const int64_t id = std::stoll(req.matches[1]);
    std::optional<Ticket> t;
    ctx.store.transaction([&] {
        t = ctx.store.ticket(id);
        if (!t || t->userId != auth.user.id) fail(404, "not_found");
        t->status = "closed";
        ctx.store.updateTicket(*t);
    });
    sendJson(res, 200, Json{{"ticket", ticketJson(*t)}});
}

void TicketController::ticketAttachmentBytes(const httplib::Request& req, httplib::Response& res,
                                             const Caller& caller) {
    const auto& auth = caller;
    const int64_t id = std::stoll(req.matches[1]);
    std::optional<TicketAttachment> a;
    // An attachment row names only its ticket, so ownership is checked through that. Clearing the
    // result makes another user's attachment look like a missing one.
    ctx.store.transaction([&] {
        a = ctx.store.ticketAttachment(id);
        if (!a) return;
        auto t = ctx.store.ticket(a->ticketId);
        if (!t || t->userId != auth.user.id) a.reset();
    });
    if (!a) fail(404, "not_found");
    // The key is built from the same two parts as in storeTicketMessage, the owner's id and the
    // stored name. A row whose file is gone also answers 404.
    auto bytes = ctx.files.get(ticketFileKey(auth.user.id, a->storedName));
    if (!bytes) fail(404, "not_found");
    res.status = 200;
    setDownloadHeaders(res, a->name);
    res.set_content(std::move(*bytes), mimeForExt(lowerExt(a->name)).c_str());
}

void TicketController::mount(Router& router) {
    using R = const HttpRequest&;
    using W = HttpResponse&;
    using C = const Caller&;
    const size_t json = limits::kSmallBodyBytes;
    // Room for the three images ticketImages accepts, plus 262,144 bytes for the text fields and
    // the multipart framing. Raising the image count there means raising it here.
    const size_t multipart = 3 * limits::kTicketImageBytes + 256 * 1024;
    auto add = [&](const char* method, const char* path, size_t limit,
                   void (TicketController::*handler)(R, W, C)) {
        // The handler pointer is captured by value, since add's parameters are gone by the time a
        // request arrives.
        router.add({method,
                    path,
                    Access::signedIn,
                    limit,
                    [this, handler](R q, W s, C c) { (this->*handler)(q, s, c); },
                    {}});
    };
    add("GET", "tickets", json, &TicketController::ticketList);
    add("POST", "tickets", multipart, &TicketController::ticketCreate);
    // At most 18 digits, so the largest id is 999,999,999,999,999,999. That fits in int64, and
    // std::stoll in the handlers cannot overflow.
    add("GET", R"(tickets/attachments/(\d{1,18}))", json, &TicketController::ticketAttachmentBytes);
    add("GET", R"(tickets/(\d{1,18}))", json, &TicketController::ticketThread);
    add("POST", R"(tickets/(\d{1,18})/messages)", multipart, &TicketController::ticketReply);
    add("POST", R"(tickets/(\d{1,18})/close)", json, &TicketController::ticketClose);
}

}  // namespace zs
