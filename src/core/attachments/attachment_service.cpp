/*
 * Picks, uploads, downloads, saves and deletes attachment files through ApiClient, and tracks the
 * server storage they use. A download looks in a size-bounded memory cache first, then waits for
 * one of a fixed number of slots; an upload puts its bytes into the same cache. Uploads and
 * deletions invalidate the stored usage answer and emit storageChanged, on which StorageInfoState
 * loads the figures again while it is watched. No lock guards the cache, the slots or the
 * counters, so all calls belong on one thread.
 */
#include "attachments/attachment_service.h"

#include "api/api_cache.h"
#include "api/api_client.h"
#include "pdf/pdf_text.h"
#include "repos/repos.h"
#include "utils/file_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

// Also the ApiCache key of the usage answer, so what usage() stores and what an upload or deletion
// invalidates must stay the same path.
const QString kAttachmentsPath = QStringLiteral("attachments");

// Records arrive from other devices; anything but a plain uuid could steer the request to
// another path of the account (".." segments, query strings).
bool isPlainUuid(const QString& text) {
    return text.size() == 36 && !QUuid::fromString(text).isNull() &&
           std::all_of(text.begin(), text.end(), [](QChar c) {
               return c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
           });
}

// A missing key or a non-number gives the fallback; 12.9 is cut to 12 and -12.9 to -12. The bound
// of 9.2e18 stays just under the qint64 limit of about 9.22e18, beyond which the cast would be
// undefined.
qint64 wholeNumber(const Json& m, const char* key, qint64 fallback) {
    auto it = m.find(key);
    if (it == m.end() || !it->is_number()) return fallback;
    if (it->is_number_integer()) return it->get<qint64>();
    const double d = std::trunc(it->get<double>());
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return fallback;
    return qint64(d);
}

}  // namespace

const char* AttachmentException::what() const noexcept {
    switch (error_) {
        case AttachmentError::tooLarge:
            return "attachment too large";
        case AttachmentError::storageFull:
            return "attachment storage full";
        case AttachmentError::blockedType:
            return "attachment type not allowed";
        case AttachmentError::pickFailed:
            return "attachment could not be picked";
        case AttachmentError::serverUnavailable:
            return "attachment server unavailable";
        case AttachmentError::network:
            return "attachment network failure";
        case AttachmentError::missing:
            return "attachment not on the server";
    }
    return "attachment failure";
}

// ---- AttachmentFile --------------------------------------------------------------------

AttachmentFile::AttachmentFile(QString name, SizeOf size, Read read)
    : name_(std::move(name)),
      state_(std::make_shared<State>(State{std::move(size), std::move(read), {}})) {}

// Opens nothing yet: both lambdas keep only the path and touch the disk when size() or bytes()
// needs it, so a file removed in between shows up there as an exception.
AttachmentFile AttachmentFile::fromPath(const QString& path) {
    const QFileInfo info(path);
    return AttachmentFile(
        info.fileName(),
        [path] {
            const QFileInfo f(path);
            if (!f.exists() || !f.isFile()) throw std::runtime_error("not a readable file");
            return f.size();
        },
        [path] {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw std::runtime_error(f.errorString().toStdString());
            // Read one byte past the limit at most: a file that grew after the size check must
            // not be pulled whole into memory.
            QByteArray data = f.read(AttachmentService::kMaxFileBytes + 1);
            // read() can return part of the data when it fails midway, so the error state decides
            // whether the result counts.
            if (f.error() != QFileDevice::NoError)
                throw std::runtime_error(f.errorString().toStdString());
            return data;
        });
}

qint64 AttachmentFile::size() const {
    if (state_->bytes) return state_->bytes->size();
    return state_->size();
}

QByteArray AttachmentFile::bytes() const {
    // Copies of this object share the state, so the content is read once for them all. A read that
    // throws stores nothing, and the next call tries again.
    if (!state_->bytes) state_->bytes = state_->read();
    return *state_->bytes;
}

// ---- StorageInfo -----------------------------------------------------------------------

StorageInfo StorageInfo::fromMap(const Json& m) {
    StorageInfo s;
    if (!m.is_object()) return s;
    s.used = wholeNumber(m, "used", 0);
    if (auto it = m.find("limit"); it != m.end() && it->is_number())
        s.limit = wholeNumber(m, "limit", 0);
    if (auto it = m.find("unlimited"); it != m.end() && it->is_boolean())
        s.unlimited = it->get<bool>();
    // Unlimited wins over a limit sent along with it; ratio() then has no limit and gives 0.
    if (s.unlimited) s.limit.reset();
    s.maxFileBytes = wholeNumber(m, "max_file_bytes", s.maxFileBytes);
    return s;
}

double StorageInfo::ratio() const {
    // Keeps the division defined: 30 of 120 gives 0.25, 150 of 120 is held at 1, and a limit of 0
    // gives 0.
    if (!limit || *limit <= 0) return 0;
    return std::clamp(double(used) / double(*limit), 0.0, 1.0);
}

// ---- AttachmentService -----------------------------------------------------------------

AttachmentService::AttachmentService(ApiClient& api, QObject* parent)
    : QObject(parent), api_(api) {}

QCoro::Task<std::optional<AttachmentFile>> AttachmentService::pickAttachment(bool imagesOnly) {
    Q_UNUSED(imagesOnly);  // the desktop chooser offers every file; callers check pictures
    const std::optional<QString> path = co_await fileDialogsProvider().chooseOpenFile();
    if (!path || path->isEmpty()) co_return std::nullopt;
    co_return AttachmentFile::fromPath(*path);
}

// The order decides: a known server code comes first, then a validation error on the file field,
// then the status. A 422 with errors.file is tooLarge, a 503 without a known code is
// serverUnavailable; the rest, such as a 401 or no answer, is network.
AttachmentException AttachmentService::fromApi(const ApiException& e) {
    if (e.message() == QLatin1String("storage_limit"))
        return AttachmentException(AttachmentError::storageFull);
    if (e.message() == QLatin1String("file_type_not_allowed"))
        return AttachmentException(AttachmentError::blockedType);
    if (const auto& data = e.data(); data && data->is_object()) {
        auto errors = data->find("errors");
        if (errors != data->end() && errors->is_object() && errors->contains("file"))
            return AttachmentException(AttachmentError::tooLarge);
    }
    if (const auto status = e.statusCode(); status && (*status == 404 || *status >= 500))
        return AttachmentException(AttachmentError::serverUnavailable);
    return AttachmentException(AttachmentError::network);
}

QCoro::Task<std::optional<TaskAttachment>> AttachmentService::pickAndUpload(
    std::function<void()> onReading, QString ownerUuid, Pick pick) {
    // Errors are carried out of the handlers and raised afterwards: GCC 12 mishandles a throw
    // inside a catch block of a coroutine.
    std::optional<AttachmentFile> file;
    std::optional<AttachmentError> failure;
    try {
        // Two statements: GCC 12 miscompiles co_await inside a conditional expression.
        if (pick)
            file = co_await pick();
        else
            file = co_await pickAttachment(false);
    } catch (const AttachmentException& e) {
        failure = e.error();
    } catch (...) {
        failure = AttachmentError::pickFailed;
    }
    if (failure) throw AttachmentException(*failure);
    if (!file) co_return std::nullopt;
    QByteArray data;
    try {
        // Checked before reading, so an oversized file is refused without loading it or calling
        // onReading; the check after the read catches one that grew in the meantime.
        if (file->size() > kMaxFileBytes) {
            failure = AttachmentError::tooLarge;
        } else {
            if (onReading) onReading();
            data = file->bytes();
        }
    } catch (...) {
        failure = AttachmentError::pickFailed;
    }
    if (failure) throw AttachmentException(*failure);
    if (data.size() > kMaxFileBytes) throw AttachmentException(AttachmentError::tooLarge);

    FormData form;
    form.fields = {{QStringLiteral("uuid"), newUuid()}, {QStringLiteral("owner_uuid"), ownerUuid}};
    form.files = {{QStringLiteral("file"), file->name(), data}};
    Json answer;
    try {
        answer = co_await api_.upload(kAttachmentsPath, std::move(form));
    } catch (const ApiException& e) {
        failure = fromApi(e).error();
    }
    if (failure) throw AttachmentException(*failure);
    TaskAttachment attachment;
    try {
        attachment = TaskAttachment::fromMap(answer.value("attachment", Json::object()));
    } catch (...) {
        attachment = {};
    }
    // Without a usable descriptor the file cannot be found again: report it rather than attach
    // a dead entry to the record.
    if (!isPlainUuid(attachment.uuid))
        throw AttachmentException(AttachmentError::serverUnavailable);
    remember(attachment.uuid, data);
    // Must come before the signal: its listener reloads the usage at once and would otherwise be
    // answered from the old copy.
    ApiCache::invalidate(kAttachmentsPath);
    emit storageChanged();
    co_return attachment;
}

// Takes a free slot without suspending. When none is free, running_ stays as it is and
// await_suspend() queues the coroutine until releaseSlot() hands it a slot.
bool AttachmentService::SlotAwaiter::await_ready() noexcept {
    if (service->running_ >= kDownloadSlots) return false;
    ++service->running_;
    return true;
}

void AttachmentService::SlotAwaiter::await_suspend(std::coroutine_handle<> waiting) {
    service->waiting_.push_back(waiting);
}

void AttachmentService::releaseSlot() {
    // With waiters present running_ is left alone, as the slot only changes hands: a caller
    // arriving before the waiter resumes finds no slot free and cannot slip in first.
    if (waiting_.empty()) {
        --running_;
        return;
    }
    // The slot passes to the first waiter; it resumes from the event loop, not inside the
    // download that just ended.
    const std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    QTimer::singleShot(0, this, [next] { next.resume(); });
}

QCoro::Task<QByteArray> AttachmentService::bytes(TaskAttachment attachment) {
    for (const auto& [uuid, data] : cache_)
        if (uuid == attachment.uuid) co_return data;
    // A malformed uuid names nothing the server could hold.
    if (!isPlainUuid(attachment.uuid)) throw AttachmentException(AttachmentError::missing);
    // From here to releaseSlot() no exception may escape, or the slot would stay taken for good;
    // failures are therefore noted and raised after the release.
    co_await SlotAwaiter{this};
    QByteArray data;
    std::exception_ptr other;
    bool failed = false;
    bool gone = false;
    try {
        data = co_await api_.downloadBytes(kAttachmentsPath + QLatin1Char('/') + attachment.uuid);
    } catch (const ApiException& e) {
        failed = true;
        // 404 and 410 mean the file itself is gone; a missing status compares unequal to both and
        // counts as a network failure.
        gone = e.statusCode() == 404 || e.statusCode() == 410;
    } catch (...) {
        other = std::current_exception();
    }
    releaseSlot();
    if (other) std::rethrow_exception(other);
    if (failed)
        throw AttachmentException(gone ? AttachmentError::missing : AttachmentError::network);
    remember(attachment.uuid, data);
    co_return data;
}

QCoro::Task<bool> AttachmentService::saveToDevice(TaskAttachment attachment) {
    const QByteArray data = co_await bytes(attachment);
    std::optional<QString> path;
    bool failed = false;
    try {
        path = co_await fileDialogsProvider().chooseSavePath(
            PdfText::fileNamePart(attachment.name, QStringLiteral("attachment")));
    } catch (...) {
        failed = true;
    }
    if (failed) throw AttachmentException(AttachmentError::pickFailed);
    if (!path || path->isEmpty()) co_return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a short
    // write leaves an existing file as it was.
    QSaveFile out(*path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw AttachmentException(AttachmentError::pickFailed);
    co_return true;
}

QCoro::Task<void> AttachmentService::del(TaskAttachment attachment) {
    forget(attachment.uuid);
    // A malformed uuid names nothing the server could hold; never send it as a path.
    if (!isPlainUuid(attachment.uuid)) co_return;
    try {
        co_await api_.del(kAttachmentsPath + QLatin1Char('/') + attachment.uuid);
    } catch (const ApiException&) {
        // The record goes locally anyway; a file left on the server is only used space.
    }
    ApiCache::invalidate(kAttachmentsPath);
    emit storageChanged();
}

QCoro::Task<StorageInfo> AttachmentService::usage() {
    // The flag serves one call and is cleared before the request, whether that succeeds or not.
    const bool force = std::exchange(forceNextUsage_, false);
    Json answer;
    bool failed = false;
    try {
        answer = co_await api_.getCached(kAttachmentsPath, force, kUsageTtl);
    } catch (const ApiException&) {
        failed = true;
    }
    if (failed) throw AttachmentException(AttachmentError::network);
    co_return StorageInfo::fromMap(answer);
}

// 1023 gives 1023 B, 1536 rounds to 2 KB and 1572864 gives 1.5 MB; the decimal point is the same
// in every language.
QString AttachmentService::humanSize(qint64 bytes) {
    if (bytes > 1048575)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(std::llround(double(bytes) / 1024.0)) + QStringLiteral(" KB");
}

bool AttachmentService::isCached(const QString& uuid) const {
    return std::any_of(cache_.begin(), cache_.end(),
                       [&](const auto& e) { return e.first == uuid; });
}

std::optional<QByteArray> AttachmentService::cachedCopy(const QString& uuid) const {
    // A hit leaves the order alone, so eviction goes by time of storing, not of last use.
    for (const auto& [key, bytes] : cache_)
        if (key == uuid) return bytes;
    return std::nullopt;
}

void AttachmentService::clearCache() {
    cache_.clear();
    cachedTotal_ = 0;
}

void AttachmentService::forget(const QString& uuid) {
    for (qsizetype i = 0; i < cache_.size(); ++i) {
        if (cache_[i].first != uuid) continue;
        cachedTotal_ -= cache_[i].second.size();
        cache_.removeAt(i);
        return;
    }
}

void AttachmentService::remember(const QString& uuid, const QByteArray& bytes) {
    if (bytes.size() > kMaxCachedFileBytes) return;
    forget(uuid);
    // Drops the oldest entries until the new one fits. With a budget of 10, entries of 4 and 5 and
    // a new one of 3, the total of 12 is too much; the 4 goes, and 5 + 3 = 8 fits.
    while (cachedTotal_ + bytes.size() > kCacheBytes && !cache_.isEmpty()) {
        cachedTotal_ -= cache_.first().second.size();
        cache_.removeFirst();
    }
    cache_.append({uuid, bytes});
    cachedTotal_ += bytes.size();
}

AttachmentService& attachmentServiceProvider() {
    static AttachmentService* service = new AttachmentService(apiClientProvider());
    return *service;
}

// ---- StorageInfoState ------------------------------------------------------------------

StorageInfoState::StorageInfoState(AttachmentService& service, QObject* parent)
    : QObject(parent), service_(service) {
    connect(&service_, &AttachmentService::storageChanged, this, [this] {
        if (watchers_ > 0) reload();
    });
}

void StorageInfoState::watch() {
    // Only the first watcher starts a load; later ones share its result.
    if (++watchers_ == 1) reload();
}

void StorageInfoState::unwatch() {
    if (watchers_ == 0 || --watchers_ > 0) return;
    // Makes a load still under way fail its generation check, so it cannot fill the state again
    // after this reset.
    ++generation_;
    phase_ = Phase::idle;
    info_.reset();
    error_.reset();
    emit changed();
}

void StorageInfoState::reload() {
    if (watchers_ == 0) return;
    phase_ = Phase::loading;
    emit changed();
    // The task is not awaited, so load() catches every exception from usage() itself and keeps it
    // as error_.
    load();
}

void StorageInfoState::refresh() {
    // Set first, since reload() runs into usage() at once; without watchers the flag waits for the
    // next usage() call.
    service_.forceNextUsage();
    reload();
}

QCoro::Task<void> StorageInfoState::load() {
    const quint64 generation = ++generation_;
    std::optional<StorageInfo> info;
    std::optional<AttachmentError> error;
    try {
        info = co_await service_.usage();
    } catch (const AttachmentException& e) {
        error = e.error();
    } catch (...) {
        error = AttachmentError::network;
    }
    // Loads can overlap: if load 5 is still waiting when load 6 starts, the answer to 5 is dropped
    // and only 6 sets the state.
    if (generation != generation_) co_return;
    phase_ = info ? Phase::ready : Phase::failed;
    info_ = info;
    error_ = error;
    emit changed();
}

StorageInfoState& storageInfoProvider() {
    static StorageInfoState* state = new StorageInfoState(attachmentServiceProvider());
    return *state;
}
