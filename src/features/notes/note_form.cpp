/*
 * Edits one note: load() fills the fields and the project choices from the repositories, the
 * setters take the user's changes, and write() saves the result. The setters signal only real
 * changes, which keeps a two-way binding from looping. The project is held as an optional uuid,
 * while QML sees null for none. Titles and bodies are trimmed on saving, not while typing.
 */
#include "note_form.h"

#include "app_context.h"
#include "utils/clock.h"
#include "utils/localization.h"

namespace {

// Decides which projects can be newly chosen; load() adds the note's own project when its status
// is not among these.
bool offered(ProjectStatus s) {
    return s == ProjectStatus::active || s == ProjectStatus::review || s == ProjectStatus::lead ||
           s == ProjectStatus::paused;
}

// A project whose client is not found gets an empty subtitle.
QVariantMap option(const Repositories& repos, const Project& p) {
    QString client;
    if (const auto c = repos.clients().byUuid(p.clientUuid)) client = c->name;
    return {{QStringLiteral("value"), p.uuid},
            {QStringLiteral("label"), p.title},
            {QStringLiteral("subtitle"), client}};
}

}  // namespace

NoteForm::NoteForm(QObject* parent) : NoteForm(app().repos(), parent) {}

NoteForm::NoteForm(Repositories& repos, QObject* parent) : RecordForm(parent), repos_(repos) {
    reload();
}

bool NoteForm::load() {
    const auto note = uuid().isEmpty() ? nullptr : repos_.notes().byUuid(uuid());
    // Without a note the setters receive empty values, so a form used again for a new note is
    // cleared.
    setTitle(note ? note->title : QString());
    setBody(note ? note->body : QString());
    setPinned(note && note->pinned);
    // Set directly, not through setProjectUuid(), so that projectChanged waits until the options
    // are rebuilt.
    projectUuid_ = note ? note->projectUuid : std::nullopt;

    const auto projects = repos_.projects().items();
    projectOptions_ = {
        QVariantMap{{QStringLiteral("value"), QVariant::fromValue(nullptr)},
                    {QStringLiteral("label"), tr_(QStringLiteral("tasks.no_project"))},
                    {QStringLiteral("subtitle"), QString()}}};
    // Tracks whether the loop already listed the note's project, so it is not added twice.
    bool ownOffered = false;
    for (const Project& p : *projects) {
        if (!offered(p.status)) continue;
        projectOptions_ << option(repos_, p);
        if (projectUuid_ && p.uuid == *projectUuid_) ownOffered = true;
    }
    if (projectUuid_ && !ownOffered) {
        // A finished project stays selected; a deleted one leaves no choice behind.
        if (const Project* own = findByUuid(*projects, projectUuid_))
            projectOptions_ << option(repos_, *own);
        else
            projectUuid_.reset();
    }
    emit projectChanged();
    return bool(note);
}

void NoteForm::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    emit titleChanged();
}

void NoteForm::setBody(const QString& body) {
    // Cuts before comparing: with 10,000 characters held, typing one more at the end changes
    // nothing and sends no signal.
    const QString kept = body.left(kMaxBodyLength);
    if (kept == body_) return;
    body_ = kept;
    emit bodyChanged();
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
    // Null and the empty string both mean no project.
    const QString text = value.isNull() ? QString() : value.toString();
    std::optional<QString> next;
    if (!text.isEmpty()) next = text;
    if (next == projectUuid_) return;
    projectUuid_ = next;
    emit projectChanged();
}

QString NoteForm::validate() const {
    // Blanks do not count as content, but a title or a body alone is enough.
    if (title_.trimmed().isEmpty() && body_.trimmed().isEmpty())
        return QStringLiteral("validation.note_empty");
    return {};
}

QString NoteForm::write() {
    NoteItem note(isNew() ? newUuid() : uuid());
    note.title = title_.trimmed();
    // Trimmed before the cut, so leading blanks do not use up the allowed length.
    note.body = body_.trimmed().left(kMaxBodyLength);
    note.projectUuid = projectUuid_;
    note.pinned = pinned_;
    note.updatedAt = Clock::now();
    repos_.notes().save(note);
    return note.uuid;
}
