#pragma once

#include "db/stored_record.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>

class ApiClient;

// The published version, read from "app/meta"; members missing or of the wrong type keep
// their defaults.
struct UpdateInfo {
    QString latestVersion = QStringLiteral("0.0.0");
    bool forceUpdate = false;
    QString updateMessage;
    std::map<QString, QString> links;

    static UpdateInfo fromJson(const Json& j);
    // The "windows" link when it is a non-empty text, else the "web" one, else none.
    std::optional<QString> linkForThisPlatform() const;
};

// Asks the server once per run whether a newer version is published. Never reports a failure.
class UpdateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY changed)
    Q_PROPERTY(bool forceUpdate READ forceUpdate NOTIFY changed)
    Q_PROPERTY(QString updateMessage READ updateMessage NOTIFY changed)
    Q_PROPERTY(QString link READ link NOTIFY changed)
    Q_PROPERTY(QString runningVersion READ runningVersion CONSTANT)

public:
    explicit UpdateChecker(QString runningVersion = QStringLiteral(ZELVANT_VERSION),
                           QObject* parent = nullptr);

    // Latest part minus running part at the first of three dotted parts that differ, else 0.
    static int compareVersions(const QString& running, const QString& latest);
    int compareVersions(const QString& latest) const { return compareVersions(running_, latest); }

    void setApiClient(ApiClient* api) { api_ = api; }
    void setLinkOpener(std::function<bool(const QUrl&)> opener) { openLink_ = std::move(opener); }

    // The first call asks the server; every later call in the run returns at once.
    QCoro::Task<void> check();
    bool hasRun() const { return ran_; }
    // Asked for by the user: always asks the server, and says how it went. A newer version is
    // announced as by the first check.
    enum class Outcome { Newer, UpToDate, Failed };
    QCoro::Task<Outcome> checkNow();

    const std::optional<UpdateInfo>& info() const { return info_; }
    bool available() const { return info_.has_value(); }
    QString latestVersion() const { return info_ ? info_->latestVersion : QString(); }
    bool forceUpdate() const { return info_ && info_->forceUpdate; }
    QString updateMessage() const { return info_ ? info_->updateMessage : QString(); }
    QString link() const;
    QString runningVersion() const { return running_; }

    // Opens the download link in the system's browser; false when there is none.
    Q_INVOKABLE bool openLink();

signals:
    void changed();
    void updateAvailable();

private:
    QString running_;
    ApiClient* api_ = nullptr;
    std::function<bool(const QUrl&)> openLink_;
    bool ran_ = false;
    std::optional<UpdateInfo> info_;
};
