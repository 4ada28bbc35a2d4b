#pragma once

#include "attachments/attachment_service.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

// Words and icons of attached files.
namespace AttachmentWords {

// The message of a failed attachment operation, translated.
QString errorMessage(AttachmentError error);
// The icon name of a file type; the checks run in this order: image, PDF, archive, audio,
// video, document, anything else.
QString iconName(const QString& mime);
// The size as the tile shows it: Persian digits in Persian.
QString sizeText(qint64 bytes);
// What any failure of the attachment service means to the user.
QString messageOf(std::exception_ptr error);

}  // namespace AttachmentWords

class TaskAttachments : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString icon(const QString& mime) const { return AttachmentWords::iconName(mime); }
    Q_INVOKABLE bool isImage(const QString& mime) const;
    Q_INVOKABLE QString sizeText(double bytes) const { return AttachmentWords::sizeText(qint64(bytes)); }
    Q_INVOKABLE void refreshUsage() const;
};

// The add button's upload: one at a time; the result or the failure's message as a signal.
class AttachmentUpload : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString ownerUuid MEMBER ownerUuid_ NOTIFY ownerUuidChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)

public:
    explicit AttachmentUpload(QObject* parent = nullptr) : QObject(parent) {}
    bool uploading() const { return uploading_; }
    // Picks and uploads a file; nothing happens while an upload runs.
    Q_INVOKABLE void start();

signals:
    void ownerUuidChanged();
    void uploadingChanged();
    void uploaded(const QVariantMap& attachment);
    void failed(const QString& message);

private:
    QCoro::Task<void> run();
    void setUploading(bool on);

    QString ownerUuid_;
    bool running_ = false;
    bool uploading_ = false;
};

// One tile's file: the picture's bytes as an image source (pictures only, asked once) and
// saving a copy to the device.
class AttachmentFileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap attachment READ attachment WRITE setAttachment NOTIFY attachmentChanged)
    Q_PROPERTY(bool isImage READ isImage NOTIFY attachmentChanged)
    Q_PROPERTY(bool requested READ requested NOTIFY imageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY imageChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY imageChanged)
    // A data URL of the picture once loaded, else "".
    Q_PROPERTY(QString source READ source NOTIFY imageChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit AttachmentFileState(QObject* parent = nullptr) : QObject(parent) {}
    QVariantMap attachment() const { return attachment_; }
    void setAttachment(const QVariantMap& a);
    bool isImage() const;
    bool requested() const { return requested_; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }
    QString source() const { return source_; }
    bool saving() const { return saving_; }

    Q_INVOKABLE void save();

signals:
    void attachmentChanged();
    void imageChanged();
    void savingChanged();
    void savedToDevice();
    void saveFailed(const QString& message);

private:
    QCoro::Task<void> loadImage();
    QCoro::Task<void> runSave();

    QVariantMap attachment_;
    bool requested_ = false;
    bool loading_ = false;
    bool failed_ = false;
    QString source_;
    bool saving_ = false;
};
