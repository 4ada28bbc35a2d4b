#pragma once

#include "attachments/attachment_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class ApiClient;

// One support ticket as the list and the thread show it. Missing members take their defaults.
struct TicketInfo {
    qint64 id = 0;
    QString subject;
    QString priority = QStringLiteral("normal");
    QString status = QStringLiteral("open");
    std::optional<QDateTime> lastMessageAt;  // local time
    int unread = 0;

    bool isClosed() const { return status == QLatin1String("closed"); }
    // Throws std::invalid_argument without a numeric "id".
    static TicketInfo fromJson(const nlohmann::ordered_json& j);
};

struct TicketAttachmentInfo {
    qint64 id = 0;
    QString name;
    QString mime;
    static TicketAttachmentInfo fromJson(const nlohmann::ordered_json& j);
};

struct TicketMessageInfo {
    bool fromAdmin = false;
    QString body;
    std::optional<QDateTime> createdAt;  // local time
    QList<TicketAttachmentInfo> attachments;
    static TicketMessageInfo fromJson(const nlohmann::ordered_json& j);
};

struct TicketThread {
    TicketInfo ticket;
    QList<TicketMessageInfo> messages;
};

// An image chosen for upload.
struct PendingImage {
    QString name;
    QByteArray bytes;
};

// A chosen file that cannot go with a ticket; `key()` is the translation key of the reason.
class TicketImageError : public std::runtime_error {
public:
    explicit TicketImageError(QString key) : std::runtime_error(key.toStdString()), key_(std::move(key)) {}
    const QString& key() const { return key_; }

private:
    QString key_;
};

namespace Tickets {
inline constexpr int kMaxImages = 3;
inline constexpr qint64 kMaxImageBytes = 4 * 1024 * 1024;
inline constexpr int kMaxSubject = 160;
inline constexpr int kMaxBody = 5000;

// "" when a file of that name and size may be attached, else the translation key of why not.
QString imageProblem(const QString& fileName, qint64 size);

// The file chooser restricted to images: nothing when nothing was chosen, the image when it
// fits, otherwise TicketImageError. The file is read only once it passed both checks.
QCoro::Task<std::optional<PendingImage>> pickTicketImage(AttachmentService::Pick pick = {});
}  // namespace Tickets

// The support tickets on the account server. Nothing is kept locally.
class TicketsApi {
public:
    explicit TicketsApi(ApiClient& api) : api_(&api) {}
    virtual ~TicketsApi() = default;

    virtual QCoro::Task<QList<TicketInfo>> list();
    virtual QCoro::Task<TicketThread> thread(qint64 id);
    virtual QCoro::Task<TicketInfo> create(QString subject, QString category, QString priority,
                                           QString body, QList<PendingImage> images);
    virtual QCoro::Task<void> reply(qint64 id, QString body, QList<PendingImage> images);
    virtual QCoro::Task<void> close(qint64 id);
    virtual QCoro::Task<QByteArray> attachmentBytes(qint64 id);

protected:
    TicketsApi() = default;

private:
    ApiClient* api_ = nullptr;
};

// The program's tickets API (over apiClientProvider()); tests install their own.
TicketsApi& ticketsApiProvider();
void setTicketsApi(std::shared_ptr<TicketsApi> api);  // null: back to the program's
