/*
 * Speaks to the account server's ticket endpoints and turns its JSON answers into the ticket,
 * message and attachment structs. Reading is lenient: a missing or wrongly typed member falls back
 * to a default, and just a ticket without a numeric id throws. Images are checked by name and size
 * when picked, then travel as form files with a new ticket or a reply. Callers reach the API
 * through ticketsApiProvider(), which prefers an instance installed with setTicketsApi().
 */
#include "tickets_api.h"

#include "api/api_client.h"

#include <QFileInfo>

using Json = nlohmann::ordered_json;

namespace {

// The type is checked first because get<std::string>() throws on a null or a number; both yield
// the fallback here, as does a `j` that is no object.
QString text(const Json& j, const char* key, const QString& fallback = {}) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return fallback;
    return QString::fromStdString(it->get<std::string>());
}

// Absent, empty and unparsable times all become nullopt. "2024-05-01T10:00:00Z" reads as 12:00 on
// a machine two hours ahead of UTC.
std::optional<QDateTime> instant(const Json& j, const char* key) {
    const QString s = text(j, key);
    if (s.isEmpty()) return std::nullopt;
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t.toLocalTime();
}

// A JSON float is cut toward zero, so 12.9 gives 12, while the string "12" gives the fallback.
qint64 integer(const Json& j, const char* key, qint64 fallback = 0) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    return it->is_number_float() ? qint64(it->get<double>()) : it->get<qint64>();
}

// Only the part after the last dot counts, in lower case: "a.b.JPG" gives "jpg", and a name
// without a dot gives "".
QString extensionOf(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

FormData formWith(QList<QPair<QString, QString>> fields, const QList<PendingImage>& images) {
    FormData form;
    form.fields = std::move(fields);
    for (int i = 0; i < images.size(); ++i) {
        const QString ext = extensionOf(images[i].name);
        // The registered type is image/jpeg, so "jpg" needs its own case; the other accepted
        // extensions are used as the subtype unchanged.
        const QString type = ext == QLatin1String("jpg") ? QStringLiteral("image/jpeg")
                                                         : QStringLiteral("image/") + ext;
        // The field name carries the position in the list: images[0], images[1] and so on.
        form.files << FormData::File{QStringLiteral("images[%1]").arg(i), images[i].name,
                                     images[i].bytes, type};
    }
    return form;
}

// A function-local static exists from the first call on, whatever the order of static
// initialisation. The reference lets setTicketsApi() replace the pointer.
std::shared_ptr<TicketsApi>& installed() {
    static std::shared_ptr<TicketsApi> api;
    return api;
}

}  // namespace

TicketInfo TicketInfo::fromJson(const Json& j) {
    // The order matters: operator[] on a const object needs the key to be there, so contains() has
    // to come first.
    if (!j.is_object() || !j.contains("id") || !j["id"].is_number())
        throw std::invalid_argument("ticket without id");
    TicketInfo t;
    t.id = integer(j, "id");
    t.subject = text(j, "subject");
    // The struct's own default serves as fallback, so a ticket without a priority stays "normal",
    // and one without a status "open".
    t.priority = text(j, "priority", t.priority);
    t.status = text(j, "status", t.status);
    t.lastMessageAt = instant(j, "last_message_at");
    t.unread = int(integer(j, "unread"));
    return t;
}

TicketAttachmentInfo TicketAttachmentInfo::fromJson(const Json& j) {
    return {integer(j, "id"), text(j, "name"), text(j, "mime")};
}

TicketMessageInfo TicketMessageInfo::fromJson(const Json& j) {
    TicketMessageInfo m;
    // A malformed entry becomes an empty message instead of failing the whole thread.
    if (!j.is_object()) return m;
    if (auto it = j.find("from_admin"); it != j.end() && it->is_boolean()) m.fromAdmin = it->get<bool>();
    m.body = text(j, "body");
    m.createdAt = instant(j, "created_at");
    if (auto it = j.find("attachments"); it != j.end() && it->is_array())
        for (const Json& a : *it)
            if (a.is_object()) m.attachments << TicketAttachmentInfo::fromJson(a);
    return m;
}

namespace Tickets {

QString imageProblem(const QString& fileName, qint64 size) {
    static const QStringList kImages{"jpg", "jpeg", "png", "webp", "heic", "heif", "gif"};
    // The folder part is dropped first, so a dot in a folder name cannot pass for an extension:
    // "pics.png/scan" has none and is refused.
    if (!kImages.contains(extensionOf(QFileInfo(fileName).fileName())))
        return QStringLiteral("support.only_images");
    // The limit itself still passes: 4194304 bytes are accepted, 4194305 are not.
    if (size > kMaxImageBytes) return QStringLiteral("support.image_too_big");
    return {};
}

QCoro::Task<std::optional<PendingImage>> pickTicketImage(AttachmentService::Pick pick) {
    std::optional<AttachmentFile> file;
    if (pick)
        file = co_await pick();
    else
        file = co_await attachmentServiceProvider().pickAttachment(true);
    if (!file) co_return std::nullopt;
    // The name first, so a wrong kind of file is never examined; the size before any byte is read.
    if (const QString key = imageProblem(file->name(), 0); !key.isEmpty()) throw TicketImageError(key);
    // The first look passed 0 as the size, which never exceeds the limit, so a size error can
    // first arise here.
    if (const QString key = imageProblem(file->name(), file->size()); !key.isEmpty())
        throw TicketImageError(key);
    QByteArray bytes = file->bytes();
    // The file may have grown between the two looks.
    if (const QString key = imageProblem(file->name(), bytes.size()); !key.isEmpty())
        throw TicketImageError(key);
    co_return PendingImage{file->name(), std::move(bytes)};
}

}  // namespace Tickets

// An answer without a "tickets" array gives an empty list, but a single entry without a numeric id
// throws and fails the whole call.
QCoro::Task<QList<TicketInfo>> TicketsApi::list() {
    const Json answer = co_await api_->get(QStringLiteral("tickets"));
    QList<TicketInfo> out;
    if (auto it = answer.find("tickets"); it != answer.end() && it->is_array())
        for (const Json& t : *it) out << TicketInfo::fromJson(t);
    co_return out;
}

QCoro::Task<TicketThread> TicketsApi::thread(qint64 id) {
    const Json answer = co_await api_->get(QStringLiteral("tickets/%1").arg(id));
    TicketThread out;
    // A missing "ticket" becomes an empty object, which fromJson() rejects, so a thread never
    // comes back without its ticket's id.
    out.ticket = TicketInfo::fromJson(answer.value("ticket", Json::object()));
    if (auto it = answer.find("messages"); it != answer.end() && it->is_array())
        for (const Json& m : *it) out.messages << TicketMessageInfo::fromJson(m);
    co_return out;
}

QCoro::Task<TicketInfo> TicketsApi::create(QString subject, QString category, QString priority,
                                           QString body, QList<PendingImage> images) {
    // Built before the wait: braced lists inside a co_await trip the compiler.
    QList<QPair<QString, QString>> fields;
    fields << qMakePair(QStringLiteral("subject"), subject)
           << qMakePair(QStringLiteral("category"), category)
           << qMakePair(QStringLiteral("priority"), priority)
           << qMakePair(QStringLiteral("body"), body);
    FormData form = formWith(fields, images);
    const Json answer = co_await api_->upload(QStringLiteral("tickets"), std::move(form));
    co_return TicketInfo::fromJson(answer.value("ticket", Json::object()));
}

// The server's answer is not read, so a caller that wants to show the new message has to load the
// thread again.
QCoro::Task<void> TicketsApi::reply(qint64 id, QString body, QList<PendingImage> images) {
    QList<QPair<QString, QString>> fields;
    fields << qMakePair(QStringLiteral("body"), body);
    FormData form = formWith(fields, images);
    co_await api_->upload(QStringLiteral("tickets/%1/messages").arg(id), std::move(form));
}

QCoro::Task<void> TicketsApi::close(qint64 id) {
    co_await api_->post(QStringLiteral("tickets/%1/close").arg(id));
}

// The id is the attachment's own, not the ticket's.
QCoro::Task<QByteArray> TicketsApi::attachmentBytes(qint64 id) {
    co_return co_await api_->downloadBytes(QStringLiteral("tickets/attachments/%1").arg(id));
}

TicketsApi& ticketsApiProvider() {
    // An installed API wins on each call, and the program's own is built only when first needed. A
    // reference to an installed one is good only while something still owns it.
    if (installed()) return *installed();
    static TicketsApi program(apiClientProvider());
    return program;
}

void setTicketsApi(std::shared_ptr<TicketsApi> api) {
    installed() = std::move(api);
}
