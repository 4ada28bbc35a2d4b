/*
 * Deletes records for QML pages and hands each deletion back as an UndoHandle. The delete methods
 * wrap their removal in a lambda that yields a restoring closure. handle() runs it, turns an
 * exception into a handle that carries an error key, and notes live handles in pending_. That list
 * lets dropPending() void all outstanding undos at once, while the handles themselves belong to
 * the script engine.
 */
#include "records.h"

#include "repos/cascade.h"
#include "repos/remove_with_undo.h"
#include "repos/repos.h"
#include "ui_context.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecords, "zelvant.records")

UndoHandle::UndoHandle(std::function<void()> restore, QString error)
    : restore_(std::move(restore)), error_(std::move(error)) {
    QJSEngine::setObjectOwnership(this, QJSEngine::JavaScriptOwnership);
}

bool UndoHandle::restore() {
    if (!restore_) return false;
    // The closure leaves the member before it runs, so a second call, even one made from a
    // liveChanged handler, finds nothing to restore. A moved-from std::function has no specified
    // content, hence the explicit reset. A throwing put() uses the undo up as well.
    auto put = std::move(restore_);
    restore_ = {};
    emit liveChanged();
    try {
        put();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcRecords) << "undo failed:" << e.what();
        error_ = QStringLiteral("common.error_failed");
        return false;
    }
}

void UndoHandle::drop() {
    if (!restore_) return;
    restore_ = {};
    emit liveChanged();
}

Records* Records::create(QQmlEngine*, QJSEngine*) {
    // The instance belongs to ui(); without C++ ownership the engine could delete it.
    Records* one = &ui().records();
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

// Three outcomes: an empty closure means nothing was removed and gives null, a filled one gives a
// live handle, and an exception gives a handle with an error and no undo.
UndoHandle* Records::handle(std::function<std::function<void()>()> remove) {
    std::function<void()> restore;
    QString error;
    try {
        restore = remove();
        if (!restore) return nullptr;
    } catch (const std::exception& e) {
        // What left the lists before the failure comes back with the next reload.
        qCWarning(lcRecords) << "delete failed:" << e.what();
        error = QStringLiteral("common.error_failed");
    }
    auto* undo = new UndoHandle(std::move(restore), error);
    // Handles the garbage collector took have become null here; clearing them keeps the list from
    // growing with every deletion.
    pending_.removeAll(nullptr);
    if (undo->live()) pending_.append(undo);
    return undo;
}

UndoHandle* Records::remove(const QString& collection, const QString& uuid) {
    const std::optional<Collection> c = collectionFromName(collection);
    if (!c) {
        qCWarning(lcRecords) << "no collection named" << collection;
        return nullptr;
    }
    // Capturing by reference is fine because handle() calls this before it returns; the inner
    // closure outlives the call and so owns the removed record.
    return handle([&]() -> std::function<void()> {
        std::optional<RemovedRecord> removed = removeRecord(*c, uuid);
        if (!removed) return {};
        return [r = std::move(*removed)] { r.restore(); };
    });
}

namespace {
// The closure is never empty, so handle() cannot tell that nothing was there. The cascade methods
// therefore look the record up first and return null themselves.
std::function<void()> restorer(DeletedBundle bundle) {
    return [b = std::move(bundle)] { b.restore(); };
}
}  // namespace

UndoHandle* Records::deleteClient(const QString& clientUuid) {
    if (!clientsRepoProvider().byUuid(clientUuid)) return nullptr;
    return handle([&] { return restorer(deleteClientCascade(clientUuid)); });
}

UndoHandle* Records::deleteProject(const QString& projectUuid) {
    if (!projectsRepoProvider().byUuid(projectUuid)) return nullptr;
    return handle([&] { return restorer(deleteProjectCascade(projectUuid)); });
}

UndoHandle* Records::deleteTask(const QString& taskUuid) {
    const auto task = tasksRepoProvider().byUuid(taskUuid);
    if (!task) return nullptr;
    const TaskItem copy = *task;
    // The leading :: picks the free function; without it the name would find this class's own
    // method.
    return handle([&] { return restorer(::deleteTask(copy)); });
}

QString Records::clientConfirmMessage(const QString& clientUuid) const {
    return cascadeConfirmMessage(clientDeleteImpact(clientUuid));
}

QString Records::projectConfirmMessage(const QString& projectUuid) const {
    return cascadeConfirmMessage(projectDeleteImpact(projectUuid));
}

QString Records::taskConfirmMessage(const QString& taskUuid) const {
    auto task = tasksRepoProvider().byUuid(taskUuid);
    return cascadeConfirmMessage(task ? taskDeleteImpact(*task) : DeleteImpact{});
}

void Records::dropPending() {
    for (const QPointer<UndoHandle>& h : std::as_const(pending_))
        if (h) h->drop();
    pending_.clear();
}

// Used and collected handles stay in the list for a while but do not count: of three deletions,
// one undone and one collected, the result is 1.
int Records::pendingCount() const {
    int n = 0;
    for (const QPointer<UndoHandle>& h : pending_)
        if (h && h->live()) ++n;
    return n;
}
