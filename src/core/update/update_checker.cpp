/*
 * Asks the server's "app/meta" for the published version and compares it with the running one.
 * check() and checkNow() both parse the answer with UpdateInfo::fromJson and store it in info_
 * only when it is newer, then emit changed and updateAvailable; link(), openLink() and the getters
 * read from info_. The two share ran_, so a manual check also uses up the automatic one.
 */
#include "update/update_checker.h"

#include "api/api_client.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <climits>

Q_LOGGING_CATEGORY(lcUpdate, "zelvant.update")

namespace {
// A missing key and a value that is not text both give the fallback, so the conversion is reached
// only for a string.
QString textOf(const Json& j, const char* key, const QString& fallback) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return fallback;
    return QString::fromStdString(it->get<std::string>());
}

// A missing or non-numeric part counts as 0: "1.2" equals "1.2.0", and the last part of
// "1.2.3-beta" reads as 0.
int partOf(const QStringList& parts, int i) {
    if (i >= parts.size()) return 0;
    bool ok = false;
    const int n = parts[i].trimmed().toInt(&ok);
    return ok ? n : 0;
}
}  // namespace

UpdateInfo UpdateInfo::fromJson(const Json& j) {
    UpdateInfo info;
    if (!j.is_object()) return info;
    info.latestVersion = textOf(j, "latest_version", info.latestVersion);
    if (auto it = j.find("force_update"); it != j.end() && it->is_boolean())
        info.forceUpdate = it->get<bool>();
    info.updateMessage = textOf(j, "update_message", QString());
    if (auto it = j.find("links"); it != j.end() && it->is_object())
        for (const auto& [key, value] : it->items())
            if (value.is_string())
                info.links[QString::fromStdString(key)] =
                    QString::fromStdString(value.get<std::string>());
    return info;
}

std::optional<QString> UpdateInfo::linkForThisPlatform() const {
    for (const char* key : {"windows", "web"}) {
        auto it = links.find(QString::fromLatin1(key));
        if (it != links.end() && !it->second.isEmpty()) return it->second;
    }
    return std::nullopt;
}

UpdateChecker::UpdateChecker(QString runningVersion, QObject* parent)
    : QObject(parent),
      running_(std::move(runningVersion)),
      openLink_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

int UpdateChecker::compareVersions(const QString& running, const QString& latest) {
    const QStringList a = running.split(QLatin1Char('.'));
    const QStringList b = latest.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        // Subtracted in 64 bits because two far-apart ints can overflow one; the clamp then keeps
        // the sign when narrowing. Running "1.9.0" against latest "1.10.0" gives 10 - 9 = 1, where
        // comparing as text would get it wrong.
        const qint64 diff = qint64(partOf(b, i)) - qint64(partOf(a, i));
        if (diff != 0) return int(std::clamp<qint64>(diff, -INT_MAX, INT_MAX));
    }
    return 0;
}

QCoro::Task<UpdateChecker::Outcome> UpdateChecker::checkNow() {
    ran_ = true;  // the automatic check has nothing left to add
    ApiClient& api = api_ ? *api_ : apiClientProvider();
    QPointer<UpdateChecker> self(this);
    Json answer;
    try {
        answer = co_await api.get(QStringLiteral("app/meta"));
    } catch (const std::exception& e) {
        qCDebug(lcUpdate) << "update check failed:" << e.what();
        co_return Outcome::Failed;
    }
    // The checker may be destroyed while the request waits, so this test must come before any
    // member is used.
    if (!self) co_return Outcome::Failed;
    UpdateInfo info = UpdateInfo::fromJson(answer);
    // An answer without a usable version parses as "0.0.0", so a running "1.0.0" ends here as
    // UpToDate, not Failed. An info_ kept from an earlier check stays.
    if (compareVersions(info.latestVersion) <= 0) co_return Outcome::UpToDate;
    info_ = std::move(info);
    emit changed();
    emit updateAvailable();
    co_return Outcome::Newer;
}

QCoro::Task<void> UpdateChecker::check() {
    if (ran_) co_return;
    // Set before the request, so a second call made while the first still waits returns at once,
    // and a failed request is not repeated by check().
    ran_ = true;
    ApiClient& api = api_ ? *api_ : apiClientProvider();
    QPointer<UpdateChecker> self(this);  // the answer may come after the application context went
    Json answer;
    try {
        answer = co_await api.get(QStringLiteral("app/meta"));
    } catch (const std::exception& e) {
        qCDebug(lcUpdate) << "update check failed:" << e.what();
        co_return;
    }
    if (!self) co_return;
    UpdateInfo info = UpdateInfo::fromJson(answer);
    if (compareVersions(info.latestVersion) <= 0) co_return;
    info_ = std::move(info);
    // info_ is already filled here, so slots that read the getters see the new version.
    emit changed();
    emit updateAvailable();
}

QString UpdateChecker::link() const {
    if (!info_) return {};
    return info_->linkForThisPlatform().value_or(QString());
}

bool UpdateChecker::openLink() {
    const QString target = link();
    if (target.isEmpty() || !openLink_) return false;
    // Only web addresses: the link comes from the server and must not start local programs.
    const QUrl url(target);
    // QUrl lowercases the scheme when parsing, so "HTTPS" passes too; a link without a scheme is
    // refused.
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    return openLink_(url);
}
