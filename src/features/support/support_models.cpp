/*
 * Backs the support screens: the ticket list, one ticket's conversation, the form for a new ticket
 * and the images waiting to be sent with a message. Each public action starts a coroutine that
 * calls the tickets service, stores the answer in its model and signals the view. The coroutines
 * share one pattern: whatever must outlive the wait is taken first, the toast host is used and
 * released after it, and the model is touched again only if its QPointer still holds. Flags such
 * as running_, sending_ and busy_ keep a second request from starting while one is under way.
 */
#include "support_models.h"

#include "api/api_exception.h"
#include "app_context.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "ui_context.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QPointer>
#include <QSaveFile>

namespace {

// The toast host of a view, taken before any wait so the answer still lands if the view goes.
QPointer<SnackTarget> hostOf(QQuickItem* context) {
    // No view gives a null host, which toast() and release() accept and ignore.
    QPointer<SnackTarget> host = context ? ui().snackHost().capture(context) : nullptr;
    // The QML engine could otherwise collect the host during a wait; with C++ ownership it lives
    // until release(), so every path after hostOf() has to reach that call.
    if (host) QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    return host;
}

void toast(QPointer<SnackTarget>& host, const QString& key) {
    if (host) host->show(tr_(key));
}

void release(QPointer<SnackTarget>& host) {
    if (host) host->deleteLater();
}

}  // namespace

namespace Tickets {

// Keys spelled out whole, so every one of them can be checked against the translations.
QString categoryKey(const QString& category) {
    // The table is built once, on the first call. An unknown category gives an empty string, since
    // value() finds no entry.
    static const QHash<QString, QString> keys{
        {QStringLiteral("technical"), QStringLiteral("support.category_technical")},
        {QStringLiteral("billing"), QStringLiteral("support.category_billing")},
        {QStringLiteral("suggestion"), QStringLiteral("support.category_suggestion")},
        {QStringLiteral("other"), QStringLiteral("support.category_other")}};
    return keys.value(category);
}

QString priorityKey(const QString& priority) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("low"), QStringLiteral("support.priority_low")},
        {QStringLiteral("normal"), QStringLiteral("support.priority_normal")},
        {QStringLiteral("high"), QStringLiteral("support.priority_high")}};
    return keys.value(priority);
}

QString statusKey(const QString& status) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("open"), QStringLiteral("support.status_open")},
        {QStringLiteral("answered"), QStringLiteral("support.status_answered")},
        {QStringLiteral("closed"), QStringLiteral("support.status_closed")}};
    return keys.value(status);
}

QString statusTone(const QString& status) {
    if (status == QLatin1String("open")) return QStringLiteral("amber");
    if (status == QLatin1String("answered")) return QStringLiteral("green");
    // Closed tickets and statuses the program does not know share this quiet tone.
    return QStringLiteral("muted");
}

QString priorityTone(const QString& priority) {
    if (priority == QLatin1String("high")) return QStringLiteral("primary");
    if (priority == QLatin1String("low")) return QStringLiteral("faint");
    // Covers "normal" and also any priority the program does not know.
    return QStringLiteral("blue");
}

QString chipName(const QString& name) {
    // A name of 22 characters stays whole; one of 23 becomes its first 22 and an ellipsis, so a
    // chip shows at most 23.
    return name.size() > 22 ? name.left(22) + QStringLiteral("…") : name;
}

QString dataUrl(const QByteArray& bytes) {
    // The type names no image format, so the reader has to recognise it from the bytes. Base64
    // turns 3 bytes into 4 characters: "Hi!" becomes "SGkh".
    return QStringLiteral("data:application/octet-stream;base64,") +
           QString::fromLatin1(bytes.toBase64());
}

// Lets the session look at a failed call first. Callers that get true leave out their own failure
// toast; without an application context the answer is false.
QCoro::Task<bool> sessionEndedBy(const ApiException& e) {
    if (!AppContext::instance()) co_return false;
    co_return co_await app().session().handleApiFailure(e);
}

}  // namespace Tickets

namespace {

// A status the program does not know is shown by its own name rather than a missing key.
QString statusLabel(const QString& status) {
    const QString key = Tickets::statusKey(status);
    return key.isEmpty() ? status : tr_(key);
}

QString priorityLabel(const QString& priority) {
    const QString key = Tickets::priorityKey(priority);
    return key.isEmpty() ? priority : tr_(key);
}

}  // namespace

// ---- PendingImages --------------------------------------------------------------------

QVariantList PendingImages::thumbs() const {
    QVariantList out;
    for (const PendingImage& i : images_)
        out << QVariantMap{{QStringLiteral("name"), i.name},
                           {QStringLiteral("source"), Tickets::dataUrl(i.bytes)}};
    return out;
}

bool PendingImages::add(const PendingImage& image) {
    // A refused image changes nothing and emits nothing; the result tells the caller.
    if (!canAdd()) return false;
    images_ << image;
    emit changed();
    return true;
}

void PendingImages::remove(int index) {
    // An index from a view can be out of date after another removal, so one outside the list is
    // ignored.
    if (index < 0 || index >= images_.size()) return;
    images_.removeAt(index);
    emit changed();
}

void PendingImages::clear() {
    if (images_.isEmpty()) return;
    images_.clear();
    emit changed();
}

void PendingImages::pick(QQuickItem* context) {
    // The empty chooser leaves the choice of dialog to the attachment code; pickWith() exists
    // apart so that a caller can supply its own.
    pickWith(context, {});
}

QCoro::Task<void> PendingImages::pickWith(QQuickItem* context, AttachmentService::Pick chooser) {
    // One picker at a time, and none is opened when there is no room for its image.
    if (picking_ || !canAdd()) co_return;
    QPointer<PendingImages> self(this);
    QPointer<SnackTarget> host = hostOf(context);
    picking_ = true;
    emit pickingChanged();
    std::optional<PendingImage> image;
    QString problem;
    try {
        image = co_await Tickets::pickTicketImage(std::move(chooser));
    } catch (const TicketImageError& e) {
        // The image error carries its own translation key, so the user learns the precise reason;
        // other failures share the general message.
        problem = e.key();
    } catch (...) {
        problem = QStringLiteral("common.error_failed");
    }
    if (self) {
        picking_ = false;
        emit pickingChanged();
        // add() checks the room again, because the list may have grown while the dialog was open.
        // No image and no problem leaves the list as it was.
        if (image) add(*image);
    }
    if (!problem.isEmpty()) toast(host, problem);
    release(host);
}

// ---- TicketsModel ---------------------------------------------------------------------

TicketsModel::TicketsModel(QObject* parent) : RecordListModel(parent) {}

QHash<int, QByteArray> TicketsModel::recordRoles() const {
    return {{SubjectRole, "subject"},         {UnreadRole, "unread"},
            {UnreadTextRole, "unreadText"},   {StatusLabelRole, "statusLabel"},
            {StatusToneRole, "statusTone"},   {PriorityLabelRole, "priorityLabel"},
            {PriorityToneRole, "priorityTone"}, {DateRole, "date"},
            {ClosedRole, "closed"}};
}

std::vector<RecordListModel::Row> TicketsModel::collect(int& total) const {
    std::vector<Row> rows;
    // The values follow the order in which recordRoles() lists the roles; a field added to one has
    // to be added at the same place in the other.
    for (const TicketInfo& t : tickets_)
        rows.push_back(
            {QString::number(t.id),
             {t.subject, t.unread,
              tr_(QStringLiteral("support.unread"), {{QStringLiteral("count"), Formats::number(t.unread)}}),
              statusLabel(t.status), Tickets::statusTone(t.status), priorityLabel(t.priority),
              Tickets::priorityTone(t.priority),
              t.lastMessageAt ? Formats::date(*t.lastMessageAt) : QString(), t.isClosed()}});
    total = int(rows.size());
    return rows;
}

void TicketsModel::load() {
    // The returned task is dropped here and in the other wrappers: a QCoro task starts at once and
    // runs on without its handle.
    loadNow();
}

QCoro::Task<void> TicketsModel::loadNow() {
    // A load already under way will bring the list, so a second call returns without a request or
    // a signal.
    if (running_) co_return;
    QPointer<TicketsModel> self(this);
    running_ = true;
    emit stateChanged();
    // The exception is copied out because C++ allows no co_await inside a catch block; the session
    // is asked about it after the try.
    std::optional<ApiException> apiError;
    bool failed = false;
    QList<TicketInfo> tickets;
    try {
        tickets = co_await ticketsApiProvider().list();
    } catch (const ApiException& e) {
        apiError = e;
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (apiError) co_await Tickets::sessionEndedBy(*apiError);
    // The model may have been destroyed during either wait, so no member is touched before this
    // test.
    if (!self) co_return;
    running_ = false;
    if (failed) {
        // A list already on screen stays as it was.
        failed_ = true;
    } else {
        tickets_ = tickets;
        loaded_ = true;
        failed_ = false;
        // Follows the assignment because the rows are built from tickets_.
        refresh();
    }
    emit stateChanged();
}

// ---- TicketThreadModel ----------------------------------------------------------------

TicketThreadModel::TicketThreadModel(QObject* parent) : RecordListModel(parent) {}

void TicketThreadModel::setTicketId(int id) {
    // Setting the same ticket again keeps the loaded conversation and the fetched attachments.
    if (id == id_) return;
    id_ = id;
    thread_ = {};
    loaded_ = failed_ = false;
    // The attachment cache belongs to one ticket and is emptied with it, which also frees the
    // bytes.
    fetched_.clear();
    refresh();
    emit ticketChanged();
    emit stateChanged();
}

QString TicketThreadModel::subject() const {
    // The general support title stands in until the ticket's own subject is known.
    return loaded_ ? thread_.ticket.subject : tr_(QStringLiteral("support.title"));
}

QString TicketThreadModel::statusLine() const {
    if (!loaded_) return {};
    // For a closed ticket the note replaces both the status and the priority.
    if (thread_.ticket.isClosed()) return tr_(QStringLiteral("support.closed_note"));
    return statusLabel(thread_.ticket.status) + Formats::dot() +
           priorityLabel(thread_.ticket.priority);
}

QString TicketThreadModel::statusTone() const {
    return Tickets::statusTone(thread_.ticket.status);
}

QHash<int, QByteArray> TicketThreadModel::recordRoles() const {
    return {{FromAdminRole, "fromAdmin"},
            {BodyRole, "body"},
            {DateRole, "date"},
            {AttachmentsRole, "attachments"}};
}

std::vector<RecordListModel::Row> TicketThreadModel::collect(int& total) const {
    std::vector<Row> rows;
    for (int i = 0; i < thread_.messages.size(); ++i) {
        const TicketMessageInfo& m = thread_.messages[i];
        QVariantList attachments;
        // The chip is the shortened label; the full name travels beside it, so that opening and
        // saving use the real file name.
        for (const TicketAttachmentInfo& a : m.attachments)
            attachments << QVariantMap{{QStringLiteral("id"), a.id},
                                       {QStringLiteral("name"), a.name},
                                       {QStringLiteral("chip"), Tickets::chipName(a.name)}};
        const QString date =
            m.createdAt ? Formats::date(*m.createdAt) + QStringLiteral(" ") + Formats::time(*m.createdAt)
                        : QString();
        // Messages only ever come after one another, so their position is their key.
        rows.push_back({QString::number(i), {m.fromAdmin, m.body, date, attachments}});
    }
    total = int(rows.size());
    return rows;
}

void TicketThreadModel::load() {
    loadNow();
}

QCoro::Task<void> TicketThreadModel::loadNow() {
    // An id of 0 or below means no ticket is chosen, so nothing is requested.
    if (running_ || id_ <= 0) co_return;
    QPointer<TicketThreadModel> self(this);
    const qint64 id = id_;
    running_ = true;
    emit stateChanged();
    std::optional<ApiException> apiError;
    std::optional<TicketThread> thread;
    try {
        thread = co_await ticketsApiProvider().thread(id);
    } catch (const ApiException& e) {
        apiError = e;
    } catch (...) {
    }
    if (apiError) co_await Tickets::sessionEndedBy(*apiError);
    if (!self || id != self->id_) co_return;
    running_ = false;
    if (thread) {
        // Moving the value out leaves the optional engaged, so the test of thread at the end still
        // tells success from failure.
        thread_ = std::move(*thread);
        loaded_ = true;
        failed_ = false;
        refresh();
        emit ticketChanged();
    } else {
        // thread_ is left alone, so a conversation already on screen survives a failed reload.
        failed_ = true;
    }
    emit stateChanged();
    // Comes after stateChanged and only on success, so a listener finds the new messages in place.
    if (thread) emit loadFinished();
}

void TicketThreadModel::setSending(bool sending) {
    if (sending_ == sending) return;
    sending_ = sending;
    emit stateChanged();
}

void TicketThreadModel::send(QQuickItem* context, const QString& text) {
    sendNow(context, text);
}

QCoro::Task<void> TicketThreadModel::sendNow(QQuickItem* context, QString text) {
    const QString body = text.trimmed();
    // sending_ is shared with closeNow(), so a reply and a close cannot run at the same time. A
    // text of spaces only is not sent.
    if (body.isEmpty() || sending_ || id_ <= 0) co_return;
    QPointer<TicketThreadModel> self(this);
    QPointer<SnackTarget> host = hostOf(context);
    setSending(true);
    std::optional<ApiException> apiError;
    bool failed = false;
    try {
        co_await ticketsApiProvider().reply(id_, body, images_.images());
    } catch (const ApiException& e) {
        apiError = e;
        failed = true;
    } catch (...) {
        failed = true;
    }
    // Without an API error the session is not asked, and ended is false; a network failure
    // therefore gets the toast.
    const bool ended = apiError && co_await Tickets::sessionEndedBy(*apiError);
    if (failed && !ended) toast(host, QStringLiteral("support.send_failed"));
    // Done before the test of self, so the host is freed even when the model is gone.
    release(host);
    if (!self) co_return;
    self->setSending(false);
    if (failed) co_return;  // the typed text and the images stay
    // Cleared only once the server has taken the reply; the reload afterwards brings the new
    // message into the list.
    self->images_.clear();
    emit self->sent();
    co_await self->loadNow();
}

void TicketThreadModel::closeTicket(QQuickItem* context) {
    closeNow(context);
}

QCoro::Task<void> TicketThreadModel::closeNow(QQuickItem* context) {
    if (id_ <= 0 || sending_) co_return;
    QPointer<TicketThreadModel> self(this);
    QPointer<SnackTarget> host = hostOf(context);
    setSending(true);
    std::optional<ApiException> apiError;
    bool failed = false;
    try {
        co_await ticketsApiProvider().close(id_);
    } catch (const ApiException& e) {
        apiError = e;
        failed = true;
    } catch (...) {
        failed = true;
    }
    const bool ended = apiError && co_await Tickets::sessionEndedBy(*apiError);
    if (failed && !ended) toast(host, QStringLiteral("support.send_failed"));
    release(host);
    if (!self) co_return;
    self->setSending(false);
    // A successful close is read back from the server, so the status shown is the stored one and
    // not an assumed one.
    if (!failed) co_await self->loadNow();
}

void TicketThreadModel::openAttachment(QQuickItem* context, int attachmentId, const QString& name) {
    openNow(context, attachmentId, name);
}

QCoro::Task<void> TicketThreadModel::openNow(QQuickItem* context, qint64 attachmentId, QString name) {
    // A fetched attachment is answered from memory, and attachmentReady is then emitted before
    // openAttachment() returns.
    if (const auto it = fetched_.constFind(attachmentId); it != fetched_.constEnd()) {
        emit attachmentReady(int(attachmentId), name, Tickets::dataUrl(*it));
        co_return;
    }
    QPointer<TicketThreadModel> self(this);
    QPointer<SnackTarget> host = hostOf(context);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await ticketsApiProvider().attachmentBytes(attachmentId);
    } catch (...) {
    }
    // This is the only report of a failure: attachmentReady is not emitted, and nothing is cached,
    // so opening it again makes a new request.
    if (!bytes) toast(host, QStringLiteral("support.load_failed"));
    release(host);
    if (!self || !bytes) co_return;
    self->fetched_.insert(attachmentId, *bytes);
    emit self->attachmentReady(int(attachmentId), name, Tickets::dataUrl(*bytes));
}

void TicketThreadModel::saveAttachment(int attachmentId, const QString& name) {
    // The bytes are copied out first, so the save can finish after the model has moved to another
    // ticket or been destroyed.
    const QByteArray bytes = fetched_.value(attachmentId);
    [](QByteArray bytes, QString name) -> QCoro::Task<void> {
        try {
            const std::optional<QString> path = co_await fileDialogsProvider().chooseSavePath(name);
            // A cancelled dialog gives no path, and nothing is written.
            if (!path || path->isEmpty()) co_return;
            QSaveFile file(*path);
            // QSaveFile writes to a temporary file and replaces the target only on commit(); after
            // a short write it is dropped and an existing file stays intact.
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) file.commit();
        } catch (...) {
            // Saving is a convenience: a failed dialog or disk leaves the screen as it was.
        }
    }(bytes, name);
}

// ---- NewTicketForm --------------------------------------------------------------------

QVariantList NewTicketForm::categories() const {
    QVariantList out;
    // The value is what the server receives and the label what the user reads, so these words must
    // match the keys of categoryKey().
    for (const char* c : {"technical", "billing", "suggestion", "other"})
        out << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(c)},
                           {QStringLiteral("label"), tr_(Tickets::categoryKey(QString::fromLatin1(c)))}};
    return out;
}

QVariantList NewTicketForm::priorities() const {
    QVariantList out;
    for (const char* p : {"low", "normal", "high"})
        out << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(p)},
                           {QStringLiteral("label"), tr_(Tickets::priorityKey(QString::fromLatin1(p)))}};
    return out;
}

void NewTicketForm::submit(QQuickItem* context) {
    submitNow(context);
}

QCoro::Task<void> NewTicketForm::submitNow(QQuickItem* context) {
    if (busy_) co_return;
    QPointer<SnackTarget> host = hostOf(context);
    const QString subject = subject_.trimmed();
    const QString body = message_.trimmed();
    // Checked before busy_ is set, so this early return has only the host to release.
    if (subject.isEmpty() || body.isEmpty()) {
        toast(host, QStringLiteral("support.fill_required"));
        release(host);
        co_return;
    }
    QPointer<NewTicketForm> self(this);
    busy_ = true;
    emit busyChanged();
    std::optional<TicketInfo> ticket;
    try {
        // The texts are cut after trimming, so surrounding spaces do not use up the allowed
        // length.
        ticket = co_await ticketsApiProvider().create(subject.left(Tickets::kMaxSubject), category_,
                                                      priority_, body.left(Tickets::kMaxBody),
                                                      images_.images());
    } catch (...) {
    }
    if (!ticket) toast(host, QStringLiteral("support.send_failed"));
    release(host);
    if (!self) co_return;
    self->busy_ = false;
    emit self->busyChanged();
    // Emitted last, when the form is no longer busy; a failed submit leaves the texts and images
    // for another try.
    if (ticket) emit self->created(int(ticket->id));
}
