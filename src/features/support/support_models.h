#pragma once

#include "record_list_model.h"
#include "tickets_api.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>

class ApiException;

namespace Tickets {
// Translation key of a category, priority or status label; "" for a value the program does not know.
QString categoryKey(const QString& category);
QString priorityKey(const QString& priority);
QString statusKey(const QString& status);
// Tone names the screens map to the theme: "amber", "green", "muted" (status);
// "primary", "faint", "blue" (priority).
QString statusTone(const QString& status);
QString priorityTone(const QString& priority);
// An attachment's chip text: the name, cut to 22 characters plus "…".
QString chipName(const QString& name);
// The bytes as a data: address an Image can show.
QString dataUrl(const QByteArray& bytes);
// Hands a server failure to the session (a 401 or a disabled account ends it); true when the
// session ended.
QCoro::Task<bool> sessionEndedBy(const ApiException& e);
}  // namespace Tickets

// The images chosen for one new ticket or one reply: at most three.
class PendingImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(QVariantList thumbs READ thumbs NOTIFY changed)  // [{ name, source }]
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)

public:
    explicit PendingImages(QObject* parent = nullptr) : QObject(parent) {}

    int count() const { return int(images_.size()); }
    bool canAdd() const { return images_.size() < Tickets::kMaxImages; }
    bool picking() const { return picking_; }
    QVariantList thumbs() const;
    const QList<PendingImage>& images() const { return images_; }

    // Adds the image unless three are chosen already; false when refused.
    bool add(const PendingImage& image);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void clear();
    // Runs the image chooser; a refusal's text goes to a toast over `context`.
    Q_INVOKABLE void pick(QQuickItem* context);
    QCoro::Task<void> pickWith(QQuickItem* context, AttachmentService::Pick chooser);

signals:
    void changed();
    void pickingChanged();

private:
    QList<PendingImage> images_;
    bool picking_ = false;
};

// The user's tickets, in the server's order. Rows are keyed by ticket number.
class TicketsModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)  // no answer yet
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)    // a list has been shown
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)    // failed with nothing shown

public:
    enum Role {
        SubjectRole = FirstRecordRole,
        UnreadRole,
        UnreadTextRole,
        StatusLabelRole,
        StatusToneRole,
        PriorityLabelRole,
        PriorityToneRole,
        DateRole,
        ClosedRole,
    };
    Q_ENUM(Role)

    explicit TicketsModel(QObject* parent = nullptr);

    bool loading() const { return running_ && !loaded_; }
    bool loaded() const { return loaded_; }
    bool failed() const { return failed_ && !loaded_; }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadNow();

signals:
    void stateChanged();

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    QList<TicketInfo> tickets_;
    bool running_ = false;
    bool loaded_ = false;
    bool failed_ = false;
};

// One ticket's conversation, oldest message first, with its replies and attachments.
class TicketThreadModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int ticketId READ ticketId WRITE setTicketId NOTIFY ticketChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY ticketChanged)
    Q_PROPERTY(bool closed READ closed NOTIFY ticketChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY ticketChanged)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY ticketChanged)
    Q_PROPERTY(PendingImages* images READ images CONSTANT)

public:
    enum Role {
        FromAdminRole = FirstRecordRole,
        BodyRole,
        DateRole,
        AttachmentsRole,  // [{ id, name, chip }]
    };
    Q_ENUM(Role)

    explicit TicketThreadModel(QObject* parent = nullptr);

    int ticketId() const { return int(id_); }
    void setTicketId(int id);
    bool loading() const { return running_ && !loaded_; }
    bool loaded() const { return loaded_; }
    bool failed() const { return failed_ && !loaded_; }
    bool sending() const { return sending_; }
    QString subject() const;
    bool closed() const { return loaded_ && thread_.ticket.isClosed(); }
    QString statusLine() const;
    QString statusTone() const;
    PendingImages* images() { return &images_; }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadNow();
    // Sends the trimmed text with the chosen images; nothing when the text is empty.
    Q_INVOKABLE void send(QQuickItem* context, const QString& text);
    QCoro::Task<void> sendNow(QQuickItem* context, QString text);
    Q_INVOKABLE void closeTicket(QQuickItem* context);
    QCoro::Task<void> closeNow(QQuickItem* context);
    // The attachment's bytes, fetched once per screen; ends in attachmentReady or a toast.
    Q_INVOKABLE void openAttachment(QQuickItem* context, int attachmentId, const QString& name);
    QCoro::Task<void> openNow(QQuickItem* context, qint64 attachmentId, QString name);
    // Offers the fetched bytes in the save dialog (failures ignored).
    Q_INVOKABLE void saveAttachment(int attachmentId, const QString& name);

signals:
    void ticketChanged();
    void stateChanged();
    void loadFinished();  // after every successful load: the page scrolls to the end
    void sent();          // a reply went out: the page clears its field
    void attachmentReady(int attachmentId, const QString& name, const QString& source);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    void setSending(bool sending);

    qint64 id_ = 0;
    TicketThread thread_;
    bool running_ = false;
    bool loaded_ = false;
    bool failed_ = false;
    bool sending_ = false;
    PendingImages images_;
    QHash<qint64, QByteArray> fetched_;
};

// The new-ticket sheet's fields and its one request.
class NewTicketForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subject MEMBER subject_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString category MEMBER category_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString priority MEMBER priority_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString message MEMBER message_ NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(PendingImages* images READ images CONSTANT)
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)  // [{ value, label }]
    Q_PROPERTY(QVariantList priorities READ priorities CONSTANT)
    Q_PROPERTY(int maxSubject READ maxSubject CONSTANT)
    Q_PROPERTY(int maxBody READ maxBody CONSTANT)

public:
    explicit NewTicketForm(QObject* parent = nullptr) : QObject(parent) {}

    bool busy() const { return busy_; }
    PendingImages* images() { return &images_; }
    QVariantList categories() const;
    QVariantList priorities() const;
    int maxSubject() const { return Tickets::kMaxSubject; }
    int maxBody() const { return Tickets::kMaxBody; }

    // Checks the fields (a toast when one is missing) and sends; ends in `created` or a toast.
    Q_INVOKABLE void submit(QQuickItem* context);
    QCoro::Task<void> submitNow(QQuickItem* context);

signals:
    void fieldsChanged();
    void busyChanged();
    void created(int ticketId);

private:
    QString subject_;
    QString category_ = QStringLiteral("technical");
    QString priority_ = QStringLiteral("normal");
    QString message_;
    bool busy_ = false;
    PendingImages images_;
};
