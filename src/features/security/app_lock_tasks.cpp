#include "app_lock_tasks.h"

#include "app_context.h"
#include "security/app_lock.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace {
QCoro::Task<void> answer(QPointer<QObject> owner, QCoro::Task<bool> question, QJSValue callback) {
    const bool result = co_await std::move(question);
    // The engine (and this singleton with it) may have gone while the platform was asking.
    if (owner && callback.isCallable()) callback.call({QJSValue(result)});
}
}  // namespace

void AppLockTasks::biometricsAvailable(const QJSValue& callback) {
    answer(this, app().appLock().biometricsAvailable(), callback);
}

void AppLockTasks::authenticate(const QString& reason, const QJSValue& callback) {
    answer(this, app().appLock().authenticate(reason), callback);
}
