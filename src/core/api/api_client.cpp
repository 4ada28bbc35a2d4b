/*
 * Sends requests to the account server as coroutines and turns the outcome into a JSON object, raw
 * bytes or an ApiException. The public calls build a request with request(), send() waits for the
 * reply and gathers status, body and headers, and json() decides between answer and error;
 * downloadBytes() takes the body as it is. getCached() asks ApiCache before get() and falls back
 * on it afterwards. The base address is checked for each request and each redirect, and the token
 * is read from LocalStore per request.
 */
#include "api/api_client.h"

#include "api/api_cache.h"
#include "db/local_store.h"

#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {
bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QByteArray jsonBody(const Json& data) { return QByteArray::fromStdString(data.dump()); }

// Seconds, or an HTTP date; anything else is no advice.
std::optional<int> retryAfterOf(const QByteArray& header) {
    // "120" gives 120, "-5" gives none and "999999" is cut to 86400, one day; a date already past
    // gives 0.
    const QByteArray text = header.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const long long seconds = text.toLongLong(&ok);
    if (ok)
        return seconds < 0 ? std::nullopt
                           : std::optional<int>(int(std::min<long long>(seconds, 86400)));
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!at.isValid()) return std::nullopt;
    return int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().secsTo(at), 0, 86400));
}

// Parses without throwing: malformed text, an empty body, an array or a bare value becomes {}, so
// callers can look up keys directly.
Json objectOrEmpty(const QByteArray& body) {
    Json j = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return j.is_object() ? j : Json::object();
}
}  // namespace

ApiClient::ApiClient(QObject* parent) : QObject(parent), base_(defaultBaseUrl()) {
    // Each redirect is checked against the allowed bases (followRedirect): a loopback server
    // must not send the token on to plain HTTP elsewhere.
    nam_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

bool ApiClient::followRedirect(const QUrl& target) { return isAllowedBase(target); }

bool ApiClient::isAllowedBase(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") && isLoopback(url);
}

QUrl ApiClient::defaultBaseUrl() {
    const QUrl override(qEnvironmentVariable("ZELVANT_API_BASE"));
    // An http address on localhost is accepted with its port; an https one, even on loopback,
    // falls through to the warning and the built-in base.
    if (!override.isEmpty() && override.scheme() == QLatin1String("http") && isLoopback(override)) return override;
    if (!override.isEmpty()) qWarning("ZELVANT_API_BASE ignored: only a loopback address may replace the built-in one");
    return QUrl(QStringLiteral(ZELVANT_API_BASE));
}

void ApiClient::setBaseUrl(const QUrl& url) {
    if (!isAllowedBase(url)) throw ApiException(QStringLiteral("insecure_base"));
    base_ = url;
}

QNetworkRequest ApiClient::request(const QString& path) const {
    // Checked here too, since the base from defaultBaseUrl() never went through setBaseUrl().
    if (!isAllowedBase(base_)) throw ApiException(QStringLiteral("insecure_base"));
    QString base = base_.toString();
    // The path is appended as text and needs no leading slash: a base ending in /api and the path
    // "me" give /api/me, where they would otherwise run together as /apime.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QNetworkRequest req(QUrl(base + path));
    req.setRawHeader("Accept", "application/json");
    // HTTP/1.1 only: the connection time-out stops on requestSent, which Qt's HTTP/2 path does
    // not promise to emit; over HTTP/2 a slow upload or sync would be cut after 12 s.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Read at send time: a sign-in or sign-out takes effect with the very next request.
    if (LocalStore::isOpen())
        if (const auto token = LocalStore::getSetting(QStringLiteral("token")))
            req.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    return req;
}

QCoro::Task<ApiClient::Answer> ApiClient::send(QNetworkReply* reply) {
    QPointer<QNetworkReply> guard(reply);
    // The timer covers the time until the request has gone out, not the wait for the answer:
    // requestSent stops it. On expiry abort() finishes the reply with an error, which wakes the
    // co_await below.
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    connect(&connectTimer, &QTimer::timeout, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    connectTimer.start(connectTimeout_);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& url) {
        if (followRedirect(url))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    co_await reply;
    Answer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) answer.status = status.toInt();
    answer.failed = reply->error() != QNetworkReply::NoError || !answer.status || *answer.status < 200 ||
                    *answer.status >= 300;
    answer.body = reply->readAll();
    answer.retryAfter = retryAfterOf(reply->rawHeader("Retry-After"));
    answer.certificate = reply->error() == QNetworkReply::SslHandshakeFailedError;
    reply->deleteLater();
    co_return answer;
}

QCoro::Task<Json> ApiClient::json(QNetworkReply* reply) {
    const Answer answer = co_await send(reply);
    if (!answer.failed) co_return objectOrEmpty(answer.body);
    if (answer.status) {
        // An error whose body is an object keeps the server's code: 422 with {"message":"x"}
        // throws "x", status 422 and the body as data. A message that is no string is passed on as
        // its JSON text.
        Json body = Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
        if (body.is_object()) {
            QString message = QStringLiteral("error");
            if (auto it = body.find("message"); it != body.end() && !it->is_null())
                message = QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
            ApiException e(message, answer.status, body);
            e.setRetryAfterSeconds(answer.retryAfter);
            throw e;
        }
    }
    // Reached without a status, or with an error body that is no object, such as a proxy's HTML
    // page with 502; the status is still passed on when there is one.
    ApiException e(QStringLiteral("network_error"), answer.status);
    e.setRetryAfterSeconds(answer.retryAfter);
    e.setCertificateFailure(answer.certificate);
    throw e;
}

QCoro::Task<Json> ApiClient::get(QString path) { co_return co_await json(nam_.get(request(path))); }

QCoro::Task<Json> ApiClient::post(QString path, std::optional<Json> data) {
    QNetworkRequest req = request(path);
    // No data means an empty body and no Content-Type, unlike an empty object, which is sent as
    // {}.
    if (!data) co_return co_await json(nam_.post(req, QByteArray()));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    co_return co_await json(nam_.post(req, jsonBody(*data)));
}

QCoro::Task<Json> ApiClient::put(Json data) {
    QNetworkRequest req = request(QStringLiteral("me"));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    co_return co_await json(nam_.put(req, jsonBody(data)));
}

QCoro::Task<Json> ApiClient::del(QString path, std::optional<Json> data) {
    QNetworkRequest req = request(path);
    if (!data) co_return co_await json(nam_.deleteResource(req));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    co_return co_await json(nam_.sendCustomRequest(req, "DELETE", jsonBody(*data)));
}

QCoro::Task<Json> ApiClient::upload(QString path, FormData form) {
    QNetworkRequest req = request(path);
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : form.fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        multi->append(part);
    }
    for (const FormData::File& file : form.files) {
        QHttpPart part;
        // A quote or line break in the name would end the quoted value or the header early:
        // a"b.txt is sent as a_b.txt.
        QString safeName = file.fileName;
        safeName.replace(QLatin1Char('"'), QLatin1Char('_')).replace(QLatin1Char('\r'), QLatin1Char('_'))
            .replace(QLatin1Char('\n'), QLatin1Char('_'));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(file.field, safeName));
        part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
        part.setBody(file.bytes);
        multi->append(part);
    }
    QNetworkReply* reply = nam_.post(req, multi);
    // post() does not take ownership, and the parts must live until the reply is done; as its
    // child, multi is deleted along with it.
    multi->setParent(reply);
    co_return co_await json(reply);
}

QCoro::Task<QByteArray> ApiClient::downloadBytes(QString path) {
    const Answer answer = co_await send(nam_.get(request(path)));
    if (answer.failed) throw ApiException(QStringLiteral("download_failed"), answer.status);
    co_return answer.body;
}

QCoro::Task<Json> ApiClient::getCached(QString path, bool force, std::chrono::milliseconds ttl) {
    // force skips only this first look; a forced request that fails can still be answered by the
    // stored copy below.
    if (!force)
        if (auto cached = ApiCache::read(path, ttl)) co_return *cached;
    std::optional<ApiException> failure;
    try {
        Json answer = co_await get(path);
        ApiCache::write(path, answer);
        co_return answer;
    } catch (const ApiException& e) {
        // The session must see a refused token; a stale copy never hides it.
        if (e.statusCode() == 401 || e.statusCode() == 403) throw;
        failure = e;
    }
    // A copy of any age will do once the request has failed; without one the original error is
    // raised, outside the catch block.
    if (auto stale = ApiCache::readAny(path)) co_return *stale;
    throw *failure;
}

ApiClient& apiClientProvider() {
    static ApiClient* client = new ApiClient();
    return *client;
}
