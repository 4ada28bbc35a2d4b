#include "note_form.h"

#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/localization.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNoteForm, "zelvant.notes")

namespace {

bool offered(ProjectStatus s) {
    return s == ProjectStatus::active || s == ProjectStatus::review || s == ProjectStatus::lead ||
           s == ProjectStatus::paused;
}

QVariantMap option(const Project& p) {
    QString client;
    if (const auto c = clientsRepoProvider().byUuid(p.clientUuid)) client = c->name;
    return {{QStringLiteral("value"), p.uuid},
            {QStringLiteral("label"), p.title},
            {QStringLiteral("subtitle"), client}};
}

}  // namespace

NoteForm::NoteForm(QObject* parent) : QObject(parent) {
    load();
}

void NoteForm::setUuid(const QString& uuid) {
    if (uuid == uuid_) return;
    uuid_ = uuid;
    load();
}

void NoteForm::load() {
    const auto note = uuid_.isEmpty() ? nullptr : notesRepoProvider().byUuid(uuid_);
    isNew_ = !note;
    initialTitle_ = note ? note->title : QString();
    initialBody_ = note ? note->body : QString();
    pinned_ = note && note->pinned;
    projectUuid_ = note ? note->projectUuid : std::nullopt;

    const auto projects = projectsRepoProvider().items();
    projectOptions_ = {
        QVariantMap{{QStringLiteral("value"), QVariant::fromValue(nullptr)},
                    {QStringLiteral("label"), tr_(QStringLiteral("tasks.no_project"))},
                    {QStringLiteral("subtitle"), QString()}}};
    bool ownOffered = false;
    for (const Project& p : *projects) {
        if (!offered(p.status)) continue;
        projectOptions_ << option(p);
        if (projectUuid_ && p.uuid == *projectUuid_) ownOffered = true;
    }
    if (projectUuid_ && !ownOffered) {
        // A finished project stays selected; a deleted one leaves no choice behind.
        if (const Project* own = findByUuid(*projects, projectUuid_))
            projectOptions_ << option(*own);
        else
            projectUuid_.reset();
    }
    emit loaded();
    emit pinnedChanged();
    emit projectChanged();
}

void NoteForm::setPinned(bool pinned) {
    if (pinned == pinned_) return;
    pinned_ = pinned;
    emit pinnedChanged();
}

QVariant NoteForm::projectUuid() const {
    return projectUuid_ ? QVariant(*projectUuid_) : QVariant::fromValue(nullptr);
}

void NoteForm::setProjectUuid(const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    std::optional<QString> next;
    if (!text.isEmpty()) next = text;
    if (next == projectUuid_) return;
    projectUuid_ = next;
    emit projectChanged();
}

QString NoteForm::save(const QString& title, const QString& body) {
    const QString t = title.trimmed();
    const QString b = body.trimmed().left(kMaxBodyLength);
    if (t.isEmpty() && b.isEmpty()) return QStringLiteral("validation.note_empty");
    NoteItem note(isNew_ ? newUuid() : uuid_);
    note.title = t;
    note.body = b;
    note.projectUuid = projectUuid_;
    note.pinned = pinned_;
    note.updatedAt = Clock::now();
    try {
        notesRepoProvider().save(note);
    } catch (const std::exception& e) {
        qCWarning(lcNoteForm) << "note save failed:" << e.what();
        return QStringLiteral("common.error_failed");
    }
    emit saved(note.uuid);
    return {};
}
