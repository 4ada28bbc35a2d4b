/*
 * Writes all account data to an encrypted file and restores it from one. The export asks for a
 * path, downloads attachments that are not cached, collects the contents on the caller's thread
 * and seals and writes them on a worker thread. The restore reads and opens the file on a worker,
 * then writes to the store, reloads the repositories and announces a local change. Both show their
 * progress through the phase, clear it before reporting, and carry failures as translation keys.
 * After a wait they check that the action still exists.
 */
#include "backup_action.h"

#include "attachments/attachment_service.h"
#include "backup/account_backup.h"
#include "db/local_store.h"
#include "db/store_error.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/file_dialogs.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QThread>

#include <functional>
#include <map>
#include <memory>

namespace {
// Runs `work` on a thread of its own and resumes on the caller's thread once it has ended.
QCoro::Task<void> offThread(std::function<void()> work) {
    // The coroutine's frame owns the thread, so it must have ended completely before this pointer
    // is destroyed: deleting a QThread that still runs aborts the program.
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    co_await qCoro(thread.get(), &QThread::finished);
    thread->wait();  // `finished` comes just before the thread itself ends
}
}  // namespace

BackupAction::BackupAction(QObject* parent) : QObject(parent) {}

void BackupAction::setPhase(const QString& phase) {
    if (phase_ == phase) return;
    phase_ = phase;
    emit changed();
}

// Returns the key of the first problem, or an empty string. Blank is tested on the trimmed text
// but the length on the text as typed, so spaces count as characters once something else is there.
// The repeat matters only with `confirm`.
QString BackupAction::passphraseProblem(const QString& passphrase, const QString& repeat,
                                        bool confirm) {
    if (passphrase.trimmed().isEmpty()) return QStringLiteral("backup.passphrase_empty");
    if (passphrase.size() < AccountBackup::kMinPassphraseChars)
        return QStringLiteral("backup.passphrase_short");
    if (confirm && passphrase != repeat) return QStringLiteral("backup.passphrase_mismatch");
    return {};
}

QString BackupAction::suggestedFileName(qint64 nowMs) {
    // Zero or a negative time means now. The stamp is in local time, so 14:07 ends the name in
    // "-1407" before the extension.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(nowMs > 0 ? nowMs : Clock::nowMs());
    return QStringLiteral("zelvant-backup-") + t.toString(QStringLiteral("yyyyMMdd-HHmm")) +
           QStringLiteral(".zvbackup");
}

QString BackupAction::errorKey(const std::exception& e) {
    if (const auto* b = dynamic_cast<const BackupError*>(&e)) {
        switch (b->kind()) {
            case BackupErrorKind::wrongPassphrase:
                return QStringLiteral("backup.error_passphrase");
            case BackupErrorKind::damaged:
                return QStringLiteral("backup.error_damaged");
            case BackupErrorKind::newerVersion:
                return QStringLiteral("backup.error_newer");
            case BackupErrorKind::emptyPassphrase:
                return QStringLiteral("backup.passphrase_empty");
            case BackupErrorKind::io:
                // Leaves the switch for the general file message below; an exception that is no
                // BackupError gets the common one.
                break;
        }
        return QStringLiteral("backup.error_file");
    }
    return QStringLiteral("common.error_failed");
}

void BackupAction::exportEverything(const QString& passphrase) {
    if (busy()) return;
    // The passphrase stands in for its own repeat, as there is nothing to compare it with here.
    if (const QString key = passphraseProblem(passphrase, passphrase, false); !key.isEmpty()) {
        emit exported(false, key, 0);
        return;
    }
    runExport(passphrase);
}

QCoro::Task<void> BackupAction::runExport(QString passphrase) {
    QPointer<BackupAction> self(this);
    setPhase(QStringLiteral("preparing"));
    QString failure;
    bool saved = false;
    int missing = 0;
    try {
        const std::optional<QString> path =
            co_await fileDialogsProvider().chooseSavePath(suggestedFileName());
        if (!self) co_return;
        // Without a path everything below is skipped; `saved` stays false and `failure` empty,
        // which is how a cancelled dialog is told from an error at the end.
        if (path) {
            AttachmentService& files = attachmentServiceProvider();
            // Fetched into a map of its own: the service's cache keeps only small files.
            std::map<QString, QByteArray> fetched;
            bool reachable = true;
            setPhase(QStringLiteral("downloading"));
            // Kept in a local for the whole loop, because `t` and `a` refer into the list across
            // the downloads.
            const auto tasks = tasksRepoProvider().items();
            for (const TaskItem& t : *tasks)
                for (const TaskAttachment& a : t.attachments) {
                    // A file attached to two tasks is fetched once, and a cached one is left for
                    // cachedCopy() to supply during the collection.
                    if (fetched.count(a.uuid) || files.isCached(a.uuid)) continue;
                    // Once the server could not be reached, the rest is not tried one by one.
                    if (!reachable) {
                        // With five files to fetch and the network failing on the second, that one
                        // and the three after it are counted: missing is 4, and the first is still
                        // saved.
                        ++missing;
                        continue;
                    }
                    bool got = false;
                    // Only attachment errors are forgiven. Another exception reaches the outer
                    // handler and ends the export.
                    try {
                        fetched[a.uuid] = co_await files.bytes(a);
                        got = true;
                    } catch (const AttachmentException& e) {
                        qDebug().noquote() << "backup attachment not fetched: " + a.uuid;
                        // A file gone from the server is only this one missing.
                        reachable = e.error() != AttachmentError::network;
                    }
                    if (!self) co_return;
                    if (!got) {
                        // No empty entry may stay under this uuid: the lookup below takes whatever
                        // it finds in the map as the file's bytes.
                        fetched.erase(a.uuid);
                        ++missing;
                    }
                }
            // Collected before the worker starts, so the repositories and the attachment service
            // are not used from a second thread. The worker gets the finished contents through the
            // shared pointer.
            auto contents = std::make_shared<BackupContents>(
                AccountBackup::collect([&files, &fetched](const QString& uuid) {
                    const auto it = fetched.find(uuid);
                    return it != fetched.end() ? std::optional<QByteArray>(it->second)
                                               : files.cachedCopy(uuid);
                }));
            setPhase(QStringLiteral("encrypting"));
            // The worker writes this and the coroutine reads it only after offThread() has waited
            // for the thread's end, so it needs no lock.
            auto error = std::make_shared<QString>();
            const QString target = *path;
            // Exceptions are caught inside the function, because one that leaves a thread's
            // function ends the program. They come back as a key in `error`.
            std::function<void()> work = [contents, passphrase, target, error] {
                try {
                    AccountBackup::writeFile(target, AccountBackup::seal(*contents, passphrase));
                } catch (const std::exception& e) {
                    *error = errorKey(e);
                    qDebug().noquote() << "backup export failed: " + QString::fromUtf8(e.what());
                }
            };
            co_await offThread(std::move(work));
            // If the action has gone by now, the worker has still run to its end; only the report
            // is dropped.
            if (!self) co_return;
            failure = *error;
            saved = failure.isEmpty();
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "backup export failed: " + QString::fromUtf8(e.what());
        failure = QStringLiteral("common.error_failed");
    }
    if (!self) co_return;
    setPhase({});
    // Missing attachments do not make the export fail; the file is written without them and their
    // number goes out with the signal.
    if (saved && missing > 0)
        emit exported(true, QStringLiteral("backup.exported_missing"), missing);
    else if (saved)
        emit exported(true, QStringLiteral("backup.exported"), 0);
    else if (!failure.isEmpty())
        emit exported(false, failure, 0);
    else
        emit exported(false, {}, 0);  // the save dialog was cancelled
}

void BackupAction::chooseRestoreFile() {
    if (busy()) return;
    runChoose();
}

QCoro::Task<void> BackupAction::runChoose() {
    QPointer<BackupAction> self(this);
    std::optional<QString> path;
    try {
        path = co_await fileDialogsProvider().chooseOpenFile();
    } catch (const std::exception& e) {
        qDebug().noquote() << "backup restore failed: " + QString::fromUtf8(e.what());
        // Only an error is reported. A cancelled dialog emits nothing, as no restore has begun.
        if (self) emit restored(false, QStringLiteral("common.error_failed"), 0);
        co_return;
    }
    if (self && path) emit restoreFileChosen(*path);
}

void BackupAction::restoreFrom(const QString& path, const QString& passphrase) {
    if (busy()) return;
    // Only an empty passphrase is refused here, not a short one; whether it fits is found out by
    // opening the file.
    if (passphrase.isEmpty()) {
        emit restored(false, QStringLiteral("backup.passphrase_empty"), 0);
        return;
    }
    runRestore(path, passphrase);
}

QCoro::Task<void> BackupAction::runRestore(QString path, QString passphrase) {
    QPointer<BackupAction> self(this);
    setPhase(QStringLiteral("reading"));
    // The optional inside stays empty when reading or opening fails, which is what the check after
    // the worker relies on; `error` then holds the key.
    auto contents = std::make_shared<std::optional<BackupContents>>();
    auto error = std::make_shared<QString>();
    // Everything is read and authenticated before the store sees a byte of it.
    std::function<void()> work = [path, passphrase, contents, error] {
        try {
            *contents = AccountBackup::open(AccountBackup::readFile(path), passphrase);
        } catch (const std::exception& e) {
            *error = errorKey(e);
            qDebug().noquote() << "backup restore failed: " + QString::fromUtf8(e.what());
        }
    };
    co_await offThread(std::move(work));
    if (!self) co_return;
    if (!contents->has_value()) {
        setPhase({});
        emit restored(false, *error, 0);
        co_return;
    }
    setPhase(QStringLiteral("restoring"));
    int written = 0;
    QString failure;
    try {
        // No co_await follows, so the store, the attachments and the repositories are brought up
        // to date in one go on this thread.
        const RestoreSummary summary = AccountBackup::restore(**contents);
        // Replaced records count too: 12 added and 3 replaced are reported as 15.
        written = summary.added + summary.replaced;
        AttachmentService& files = attachmentServiceProvider();
        // The order matters: the attachment bytes are handed over and the repositories reloaded
        // before the change is announced, so listeners find the restored records in place.
        for (const BackupAttachment& a : summary.attachments) files.keepBytes(a.uuid, a.bytes);
        reloadAllRepos();
        emit Repos::events().localChange();  // the sync engine pushes what was restored
    } catch (const std::exception& e) {
        qDebug().noquote() << "backup restore failed: " + QString::fromUtf8(e.what());
        failure = dynamic_cast<const StoreError*>(&e) ? QStringLiteral("common.error_failed")
                                                      : errorKey(e);
    }
    setPhase({});
    if (failure.isEmpty())
        emit restored(true, QStringLiteral("backup.restored"), written);
    else
        emit restored(false, failure, 0);
}
