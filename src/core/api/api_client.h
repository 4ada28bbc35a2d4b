#pragma once

#include "api/api_exception.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

// One multipart body: text fields and files, in the order given.
struct FormData {
    struct File {
        QString field;
        QString fileName;
        QByteArray bytes;
        QString contentType = QStringLiteral("application/octet-stream");
    };
    QList<QPair<QString, QString>> fields;
    QList<File> files;
};

// JSON over HTTPS to the account server. Every failure becomes an ApiException; the client never
// retries and never touches the session.
class ApiClient : public QObject {
    Q_OBJECT

public:
    using Json = nlohmann::ordered_json;
    static constexpr std::chrono::seconds kConnectTimeout{12};

    explicit ApiClient(QObject* parent = nullptr);

    // The build's base address, or ZELVANT_API_BASE when it points at this machine.
    static QUrl defaultBaseUrl();
    // Plain HTTP carries tokens and passwords in the clear, so it is allowed only on loopback.
    static bool isAllowedBase(const QUrl& url);
    // Whether a redirect may be followed: only to an allowed base.
    static bool followRedirect(const QUrl& target);

    QUrl baseUrl() const { return base_; }
    void setBaseUrl(const QUrl& url);  // refused (ApiException "insecure_base") unless allowed
    void setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }

    QCoro::Task<Json> get(QString path);
    QCoro::Task<Json> post(QString path, std::optional<Json> data = std::nullopt);
    QCoro::Task<Json> put(Json data);
    QCoro::Task<Json> del(QString path, std::optional<Json> data = std::nullopt);
    QCoro::Task<Json> upload(QString path, FormData form);
    QCoro::Task<QByteArray> downloadBytes(QString path);
    QCoro::Task<Json> getCached(QString path, bool force, std::chrono::milliseconds ttl);

private:
    struct Answer {
        bool failed = false;
        std::optional<int> status;
        QByteArray body;
        std::optional<int> retryAfter;
        bool certificate = false;
    };
    QNetworkRequest request(const QString& path) const;
    QCoro::Task<Answer> send(QNetworkReply* reply);
    QCoro::Task<Json> json(QNetworkReply* reply);

    QNetworkAccessManager nam_;
    QUrl base_;
    std::chrono::milliseconds connectTimeout_ = kConnectTimeout;
};

ApiClient& apiClientProvider();
