/*
 * Stores, lists the usage of, serves and deletes the files of the signed-in account. Each file is
 * a database row plus stored bytes, both found by the account id and the file's uuid. An upload is
 * validated, staged outside the transaction, then recorded and put in place inside it, so that the
 * quota check and the new row belong together. A delete goes the other way: the row first, then
 * the bytes.
 */
#include <filesystem>

#include "controllers.h"
#include "file_store.h"
#include "validation.h"

namespace fs = std::filesystem;

namespace zs {

using namespace validation;

namespace {

// The limit is shown in whole kilobytes, rounded down: 10485760 bytes reads as 10240.
[[noreturn]] void failFileTooLarge(int64_t maxBytes) {
    throw HttpError{422, Json{{"message", "file_too_large"},
                              {"errors",
                               {{"file",
                                 {"The file may not be greater than " +
                                  std::to_string(maxBytes / 1024) + " kilobytes."}}}}}};
}

}  // namespace

void AttachmentController::storageInfo(const httplib::Request&, httplib::Response& res,
                                       const Caller& caller) {
    const auto& auth = caller;
    int64_t used = 0;
    ctx.store.transaction([&] { used = ctx.store.attachmentBytes(auth.user.id); });
    const int64_t limit = storageLimit(auth.user);
    Json out{{"used", used}};
    // A negative limit means no quota. It goes out as null plus a flag, so a client never sees the
    // negative number.
    if (limit < 0) {
        out["limit"] = nullptr;
        out["unlimited"] = true;
    } else {
        out["limit"] = limit;
        out["unlimited"] = false;
    }
    out["max_file_bytes"] = ctx.config.maxFileBytes;
    sendJson(res, 200, out);
}

void AttachmentController::upload(const httplib::Request& req, httplib::Response& res,
                                  const Caller& caller) {
    const auto& auth = caller;
    if (!req.is_multipart_form_data()) fail(400, "multipart_required");
    Fields f(Json::object());
    // A missing field records its error and yields an empty string; the hasError tests below then
    // keep the format check from adding a second error for the same field.
    auto field = [&](const char* key) -> std::string {
        if (!req.has_file(key)) {
            f.add(key, std::string("The ") + key + " field is required.");
            return {};
        }
        return req.get_file_value(key).content;
    };
    const auto uuid = trim(field("uuid"));
    const auto owner = trim(field("owner_uuid"));
    if (!f.hasError("uuid") && !isUuid(uuid)) f.add("uuid", "The uuid must be a UUID.");
    if (!f.hasError("owner_uuid") && !isUuid(owner))
        f.add("owner_uuid", "The owner_uuid must be a UUID.");
    // A form sent without a chosen file can still carry the part, but with an empty filename, so
    // that counts as missing too.
    if (!req.has_file("file") || req.get_file_value("file").filename.empty())
        f.add("file", "The file field is required.");
    f.check();
    const auto& file = req.get_file_value("file");
    if (static_cast<int64_t>(file.content.size()) > ctx.config.maxFileBytes)
        failFileTooLarge(ctx.config.maxFileBytes);
    std::string name = file.filename;
    // An unusable name is replaced but keeps its extension, because the type check and the MIME
    // type below both depend on it.
    if (!isValidUtf8(name) || codePoints(name) > 255) name = "file." + lowerExt(name);
    // The type comes from the allow-list by the name's extension; the declared type and the
    // first bytes can only refuse a file.
    if (!isAllowedExt(lowerExt(name)) || isBlockedFile(name, trim(file.content_type), file.content))
        fail(422, "file_type_not_allowed");
    const std::string mime = mimeForExt(lowerExt(name));

    const int64_t size = static_cast<int64_t>(file.content.size());
    const std::string key = attachmentKey(auth.user.id, uuid);
    // Stays empty until stage succeeds, which tells the catch block whether there is a staged file
    // to discard.
    std::string staged;
    AttachmentMeta meta{auth.user.id, uuid, owner, name, mime, size, ctx.now()};
    bool full = false;
    try {
        staged = ctx.files.stage(key, file.content);
        ctx.store.transaction([&] {
            // Read again inside the transaction: the account may have been deleted or given
            // another limit while the body was arriving.
            const auto user = ctx.store.userById(auth.user.id);
            if (!user) fail(401, "unauthenticated");
            const int64_t limit = storageLimit(*user);
            int64_t used = ctx.store.attachmentBytes(user->id);
            // Uploading an existing uuid replaces that file, so its old size does not count. With
            // a limit of 500, 495 used and an old size of 10, a new file of 12 fits: 485 + 12 =
            // 497.
            if (auto old = ctx.store.attachment(user->id, uuid)) used -= old->size;
            if (limit >= 0 && used + size > limit) {
                full = true;
                return;
            }
            ctx.store.putAttachment(meta);
            ctx.files.place(staged, key);  // durable before the row commits
        });
    } catch (...) {
        if (!staged.empty()) ctx.files.discard(staged);
        throw;
    }
    if (full) {
        ctx.files.discard(staged);
        fail(422, "storage_limit");
    }
    sendJson(
        res, 201,
        Json{{"attachment", {{"uuid", uuid}, {"name", name}, {"mime", mime}, {"size", size}}}});
}

void AttachmentController::download(const httplib::Request& req, httplib::Response& res,
                                    const Caller& caller) {
    const auto& auth = caller;
    // The uuid comes from the route's capture group. The lookup is tied to the caller's id, so
    // another account's uuid gives the same 404 as an unknown one.
    const std::string uuid = req.matches[1];
    std::optional<AttachmentMeta> meta;
    ctx.store.transaction([&] { meta = ctx.store.attachment(auth.user.id, uuid); });
    if (!meta) fail(404, "not_found");
    auto bytes = ctx.files.get(attachmentKey(auth.user.id, uuid));
    if (!bytes) fail(404, "not_found");
    res.status = 200;
    setDownloadHeaders(res, meta->name);
    // Derived again from the name: rows stored before the allow-list carry the client's type.
    res.set_content(std::move(*bytes), mimeForExt(lowerExt(meta->name)).c_str());
}

void AttachmentController::removeAttachment(const httplib::Request& req, httplib::Response& res,
                                            const Caller& caller) {
    const auto& auth = caller;
    const std::string uuid = req.matches[1];
    bool found = false;
    ctx.store.transaction([&] {
        found = ctx.store.attachment(auth.user.id, uuid).has_value();
        if (found) ctx.store.deleteAttachment(auth.user.id, uuid);
    });
    if (!found) fail(404, "not_found");
    // Comes after the row is gone: an interruption in between leaves unlisted bytes, not a row
    // whose download fails.
    ctx.files.remove(attachmentKey(auth.user.id, uuid));
    sendJson(res, 200, Json{{"message", "deleted"}});
}

void AttachmentController::mount(Router& router) {
    using R = const HttpRequest&;
    using W = HttpResponse&;
    using C = const Caller&;
    const int64_t maxFile = ctx.config.maxFileBytes;
    auto add = [&](const char* method, const char* path, size_t limit,
                   void (AttachmentController::*handler)(R, W, C),
                   std::function<void(HttpResponse&)> refuse = {}) {
        router.add({method, path, Access::signedIn, limit,
                    [this, handler](R q, W s, C c) { (this->*handler)(q, s, c); },
                    std::move(refuse)});
    };
    add("GET", "attachments", limits::kSmallBodyBytes, &AttachmentController::storageInfo);
    // The extra 64 KiB leaves room for the multipart framing and the two uuid fields. With a 10
    // MiB maximum the body may have 10551296 bytes; a file slightly over the maximum still gets
    // through to upload, which refuses it with the same answer.
    add("POST", "attachments", static_cast<size_t>(maxFile) + 64 * 1024,
        &AttachmentController::upload, [maxFile](HttpResponse& s) {
            // The thrower is reused and caught here, so both refusals share one status and body.
            try {
                failFileTooLarge(maxFile);
            } catch (const HttpError& e) {
                sendJson(s, e.status, e.body);
            }
        });
    // The pattern takes 36 hex digits or dashes in any arrangement, which is looser than a UUID; a
    // malformed one simply matches no row.
    add("GET", "attachments/([0-9a-fA-F-]{36})", limits::kSmallBodyBytes,
        &AttachmentController::download);
    add("DELETE", "attachments/([0-9a-fA-F-]{36})", limits::kSmallBodyBytes,
        &AttachmentController::removeAttachment);
}

}  // namespace zs
