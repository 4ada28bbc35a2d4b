#pragma once

#include "models/task_item.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class ApiException;

// Why an attachment operation failed; callers turn it into a message.
enum class AttachmentError {
    tooLarge,
    storageFull,
    blockedType,
    pickFailed,
    serverUnavailable,
    network,
    missing  // the server holds no such file (any more); other files can still be fetched
};

class AttachmentException : public std::exception {
public:
    explicit AttachmentException(AttachmentError error) : error_(error) {}
    AttachmentError error() const { return error_; }
    const char* what() const noexcept override;

private:
    AttachmentError error_;
};

// A chosen file. The size is asked without reading when possible; the bytes are read at most
// once and both operations then answer from that one read.
class AttachmentFile {
public:
    using SizeOf = std::function<qint64()>;
    using Read = std::function<QByteArray()>;
    AttachmentFile(QString name, SizeOf size, Read read);
    static AttachmentFile fromPath(const QString& path);

    const QString& name() const { return name_; }
    qint64 size() const;       // throws when the file cannot be examined
    QByteArray bytes() const;  // throws when it cannot be read

private:
    struct State {
        SizeOf size;
        Read read;
        std::optional<QByteArray> bytes;
    };
    QString name_;
    std::shared_ptr<State> state_;
};

// The server's storage report (GET "attachments").
struct StorageInfo {
    qint64 used = 0;
    std::optional<qint64> limit;
    bool unlimited = false;
    qint64 maxFileBytes = 10 * 1024 * 1024;

    double ratio() const;
    static StorageInfo fromMap(const nlohmann::ordered_json& m);
};

// Uploads, downloads, saves and deletes attachment files on the account's server storage, with
// a small byte cache and at most two downloads at a time.
class AttachmentService : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;
    static constexpr qint64 kMaxCachedFileBytes = 2 * 1024 * 1024;
    static constexpr qint64 kCacheBytes = 16 * 1024 * 1024;
    static constexpr int kDownloadSlots = 2;
    static constexpr std::chrono::seconds kUsageTtl{600};

    using Pick = std::function<QCoro::Task<std::optional<AttachmentFile>>()>;

    explicit AttachmentService(ApiClient& api, QObject* parent = nullptr);

    // The file chooser; nothing when cancelled. `imagesOnly` has no effect on the desktop.
    QCoro::Task<std::optional<AttachmentFile>> pickAttachment(bool imagesOnly = false);
    // Chooses, checks, reads and uploads one file; nothing when nothing was chosen. `onReading`
    // runs once the file passed the size check, before it is read. Without `pick` the file
    // chooser is used. Throws AttachmentException.
    QCoro::Task<std::optional<TaskAttachment>> pickAndUpload(std::function<void()> onReading,
                                                             QString ownerUuid, Pick pick = {});
    QCoro::Task<QByteArray> bytes(TaskAttachment attachment);
    // False when the save dialog was cancelled.
    QCoro::Task<bool> saveToDevice(TaskAttachment attachment);
    // The record is removed locally whatever the server says, so its answer is not waited for
    // with an error.
    QCoro::Task<void> del(TaskAttachment attachment);
    QCoro::Task<StorageInfo> usage();
    void forceNextUsage() { forceNextUsage_ = true; }

    static QString humanSize(qint64 bytes);
    static AttachmentException fromApi(const ApiException& e);

    bool isCached(const QString& uuid) const;
    // The cached bytes, for a backup of what this machine holds.
    std::optional<QByteArray> cachedCopy(const QString& uuid) const;
    // Bytes this machine got otherwise (a restored backup), kept under the cache's rules.
    void keepBytes(const QString& uuid, const QByteArray& bytes) { remember(uuid, bytes); }
    qint64 cachedBytes() const { return cachedTotal_; }
    void clearCache();

signals:
    // After an upload or a deletion changed what the server stores.
    void storageChanged();

private:
    struct SlotAwaiter {
        AttachmentService* service;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const noexcept {}
    };
    void releaseSlot();
    void remember(const QString& uuid, const QByteArray& bytes);
    void forget(const QString& uuid);

    ApiClient& api_;
    QList<std::pair<QString, QByteArray>> cache_;  // oldest first
    qint64 cachedTotal_ = 0;
    int running_ = 0;
    std::deque<std::coroutine_handle<>> waiting_;
    bool forceNextUsage_ = false;
};

AttachmentService& attachmentServiceProvider();

// The storage report for the screens that show it: loaded on first watch, reloaded on request
// and after uploads or deletions, dropped when the last watcher leaves.
class StorageInfoState : public QObject {
    Q_OBJECT

public:
    enum class Phase { idle, loading, ready, failed };

    explicit StorageInfoState(AttachmentService& service, QObject* parent = nullptr);

    Phase phase() const { return phase_; }
    const std::optional<StorageInfo>& info() const { return info_; }
    std::optional<AttachmentError> error() const { return error_; }

    void watch();
    void unwatch();
    void reload();
    // Past the usage cache: the user asked.
    void refresh();

signals:
    void changed();

private:
    QCoro::Task<void> load();

    AttachmentService& service_;
    int watchers_ = 0;
    quint64 generation_ = 0;  // answers of an older load are dropped
    Phase phase_ = Phase::idle;
    std::optional<StorageInfo> info_;
    std::optional<AttachmentError> error_;
};

StorageInfoState& storageInfoProvider();
