/*
 * Gives attached files their words and icons, and runs uploads, picture loads and saves as
 * coroutines over the attachment service. Each coroutine catches the service's exceptions, since
 * nobody awaits it, and holds a QPointer to its object. After the await it checks that pointer,
 * then resets its busy state before it signals the outcome.
 */
#include "task_attachments.h"

#include "task_form.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QPointer>

namespace AttachmentWords {

QString errorMessage(AttachmentError error) {
    switch (error) {
    case AttachmentError::tooLarge:
        return tr_(QStringLiteral("tasks.attachment_too_large"), {{QStringLiteral("mb"), Formats::faDigitsIfFa(QStringLiteral("10"))}});
    case AttachmentError::storageFull: return tr_(QStringLiteral("tasks.attachment_storage_full"));
    case AttachmentError::blockedType: return tr_(QStringLiteral("tasks.attachment_type_blocked"));
    case AttachmentError::pickFailed: return tr_(QStringLiteral("tasks.attachment_pick_failed"));
    case AttachmentError::serverUnavailable: return tr_(QStringLiteral("tasks.attachment_server_unavailable"));
    // These two have no text of their own and take the general message below the switch.
    case AttachmentError::network:
    case AttachmentError::missing: break;
    }
    return tr_(QStringLiteral("tasks.attachment_failed"));
}

QString iconName(const QString& mime) {
    // The comparisons below are case-sensitive, so "Application/PDF" has to become
    // "application/pdf" first.
    const QString m = mime.toLower();
    // A throwaway attachment carrying just the type, so the icon follows the same image rule as
    // the tiles.
    if (TaskAttachment{{}, {}, m, 0}.isImage()) return QStringLiteral("image");
    if (m == QLatin1String("application/pdf")) return QStringLiteral("pdf");
    if (m.contains(QLatin1String("zip")) || m.contains(QLatin1String("rar"))) return QStringLiteral("archive");
    if (m.startsWith(QLatin1String("audio/"))) return QStringLiteral("audio");
    if (m.startsWith(QLatin1String("video/"))) return QStringLiteral("video");
    if (m.startsWith(QLatin1String("text/")) || m.contains(QLatin1String("word")) ||
        m.contains(QLatin1String("sheet")) || m.contains(QLatin1String("excel")))
        return QStringLiteral("description");
    return QStringLiteral("file");
}

QString sizeText(qint64 bytes) { return Formats::faDigitsIfFa(AttachmentService::humanSize(bytes)); }

QString messageOf(std::exception_ptr error) {
    // Rethrowing is how the type behind an exception_ptr is found out. The pointer must not be
    // null; the callers here test it first.
    try {
        std::rethrow_exception(error);
    } catch (const AttachmentException& e) {
        return errorMessage(e.error());
    } catch (...) {
        return tr_(QStringLiteral("tasks.attachment_failed"));
    }
}

}  // namespace AttachmentWords

bool TaskAttachments::isImage(const QString& mime) const { return TaskAttachment{{}, {}, mime, 0}.isImage(); }

void TaskAttachments::refreshUsage() const { storageInfoProvider().refresh(); }

void AttachmentUpload::setUploading(bool on) {
    if (on == uploading_) return;
    uploading_ = on;
    emit uploadingChanged();
}

void AttachmentUpload::start() {
    // One at a time, also while the picker is still open.
    if (running_) return;
    // Covers the whole run from the click on, whereas uploading_ turns true only when the service
    // calls the callback passed in run().
    running_ = true;
    run();
}

QCoro::Task<void> AttachmentUpload::run() {
    QPointer<AttachmentUpload> self(this);
    std::optional<TaskAttachment> added;
    std::exception_ptr error;
    try {
        // Called outside the co_await: g++ 12 destroys a capturing lambda of a co_await
        // expression twice, and the second ~QPointer corrupts the weak-reference count that the
        // QML engine's wrapper of this object shares.
        auto picked = attachmentServiceProvider().pickAndUpload(
            [self] {
                if (self) self->setUploading(true);
            },
            ownerUuid_);
        added = co_await std::move(picked);
    } catch (...) {
        error = std::current_exception();
    }
    // The object may have been destroyed during the await; from here on members are touched, so a
    // dead one ends the coroutine.
    if (!self) co_return;
    // Cleared before the signals below, so a handler of failed or uploaded can call start() again
    // at once.
    running_ = false;
    setUploading(false);
    // With neither an error nor an attachment the run ends without a result signal.
    if (error)
        emit failed(AttachmentWords::messageOf(error));
    else if (added) {
        emit uploaded(attachmentToVariant(*added));
        storageInfoProvider().refresh();
    }
}

void AttachmentFileState::setAttachment(const QVariantMap& a) {
    if (a == attachment_) return;
    const bool first = attachment_.isEmpty();
    attachment_ = a;
    emit attachmentChanged();
    // The picture is asked for once, when the tile first gets its file.
    if (first && isImage()) loadImage();
}

bool AttachmentFileState::isImage() const { return attachmentFromVariant(attachment_).isImage(); }

QCoro::Task<void> AttachmentFileState::loadImage() {
    QPointer<AttachmentFileState> self(this);
    requested_ = true;
    loading_ = true;
    emit imageChanged();
    // A copy, because attachment_ can be replaced during the await; the type in the data URL then
    // still belongs to the bytes that were asked for.
    const TaskAttachment a = attachmentFromVariant(attachment_);
    QByteArray bytes;
    bool ok = true;
    try {
        bytes = co_await attachmentServiceProvider().bytes(a);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    loading_ = false;
    // An empty answer counts as a failure too, so source_ never becomes a data URL without
    // content. For the type image/png, the two bytes "Hi" would give "data:image/png;base64,SGk=".
    failed_ = !ok || bytes.isEmpty();
    if (!failed_)
        source_ = QStringLiteral("data:%1;base64,%2").arg(a.mime, QString::fromLatin1(bytes.toBase64()));
    emit imageChanged();
}

void AttachmentFileState::save() {
    if (saving_ || attachment_.isEmpty()) return;
    saving_ = true;
    emit savingChanged();
    runSave();
}

QCoro::Task<void> AttachmentFileState::runSave() {
    QPointer<AttachmentFileState> self(this);
    bool saved = false;
    std::exception_ptr error;
    try {
        saved = co_await attachmentServiceProvider().saveToDevice(attachmentFromVariant(attachment_));
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    // Reset ahead of the result signals, so that a handler can call save() again without being
    // turned away by its guard.
    saving_ = false;
    emit savingChanged();
    // When the service returns false without throwing, savingChanged is the only signal.
    if (error)
        emit saveFailed(AttachmentWords::messageOf(error));
    else if (saved)
        emit savedToDevice();
}
