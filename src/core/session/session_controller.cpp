#include "session/session_controller.h"

#include "db/local_store.h"
#include "db/store_error.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSession, "zelvant.session")

using Json = nlohmann::ordered_json;

SessionController::SessionController(QObject* parent) : QObject(parent), state_(restore()) {}

SessionState SessionController::restore() {
    const auto token = LocalStore::getSetting(QStringLiteral("token"));
    const auto user = LocalStore::getSetting(QStringLiteral("user"));
    if (!token || !user) return SessionState::signedOut();
    const std::string text = user->toStdString();
    Json map = Json::parse(text, nullptr, false);
    if (!map.is_object()) {
        // A profile we cannot read is no session; signing in again writes a good one.
        qCWarning(lcSession) << "stored profile is unreadable; starting signed out";
        return SessionState::signedOut();
    }
    return {AuthStage::Authenticated, UserProfile::fromMap(map)};
}

QCoro::Task<void> SessionController::storeAuth(Json result) {
    if (auto it = result.find("token"); it != result.end() && it->is_string())
        LocalStore::setSetting(QStringLiteral("token"), QString::fromStdString(it->get<std::string>()));
    auto user = result.find("user");
    if (user == result.end() || !user->is_object())
        throw StoreError(StoreError::Kind::Decode, QStringLiteral("The answer holds no user."));
    const UserProfile profile = UserProfile::fromMap(*user);
    LocalStore::setSetting(QStringLiteral("user"), QString::fromStdString(profile.toMap().dump()));
    const AuthStage before = state_.stage;
    setState({AuthStage::Authenticated, profile});
    if (before != AuthStage::Authenticated && hooks_.reloadAllRepos) hooks_.reloadAllRepos();
    co_return;
}

QCoro::Task<void> SessionController::logout(bool remote) {
    ++epoch_;
    if (remote && hooks_.remoteSignOut) {
        try {
            co_await hooks_.remoteSignOut();
        } catch (const std::exception& e) {
            qCInfo(lcSession) << "remote sign-out failed, signing out locally:" << e.what();
        }
    }
    for (const char* key : {"token", "user", "sync_cursor", "last_sync_at"})
        LocalStore::setSetting(QString::fromLatin1(key), std::nullopt);
    LocalStore::clearAllData();
    if (hooks_.clearApiCache) hooks_.clearApiCache();
    if (hooks_.discardTimer) hooks_.discardTimer();
    if (hooks_.reloadAllRepos) hooks_.reloadAllRepos();
    if (hooks_.resetSync) hooks_.resetSync();
    setState(SessionState::signedOut());
}

void SessionController::replaceUser(const UserProfile& user) { setState(state_.copyWith(user)); }

void SessionController::setState(SessionState next) {
    const AuthStage previous = state_.stage;
    state_ = std::move(next);
    emit stateChanged(previous);
    if (previous == AuthStage::Authenticated && state_.stage != AuthStage::Authenticated) emit leftAuthenticated();
}

void SessionNoticeController::set(const QString& reason) {
    notice_ = reason.trimmed();
    emit changed();
}

void SessionNoticeController::clear() {
    if (!notice_) return;
    notice_.reset();
    emit changed();
}
