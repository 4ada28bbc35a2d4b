/*
 * Copies a client between its stored record and the five editable texts. Loading fills the texts
 * or clears them, setters announce a change only when the value differs, and saving writes trimmed
 * texts back. Validation trims too, so it judges what will be stored, and its result is a
 * translation key, empty when nothing is wrong.
 */
#include "client_form.h"

#include "app_context.h"

#include <QRegularExpression>

ClientForm::ClientForm(QObject* parent) : ClientForm(app().repos(), parent) {}

ClientForm::ClientForm(Repositories& repos, QObject* parent) : RecordForm(parent), repos_(repos) {
    reload();
}

bool ClientForm::load() {
    const auto c = uuid().isEmpty() ? nullptr : repos_.clients().byUuid(uuid());
    name_ = c ? c->name : QString();
    company_ = c ? c->company : QString();
    phone_ = c ? c->phone : QString();
    email_ = c ? c->email : QString();
    notes_ = c ? c->notes : QString();
    emit fieldsChanged();
    return bool(c);
}

void ClientForm::assign(QString& field, const QString& value) {
    if (field == value) return;
    field = value;
    emit fieldsChanged();
}

bool ClientForm::looksLikeEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(email).hasMatch();
}

QString ClientForm::validate() const {
    if (name_.trimmed().isEmpty()) return QStringLiteral("validation.name_required");
    const QString email = email_.trimmed();
    if (!email.isEmpty() && !looksLikeEmail(email))
        return QStringLiteral("validation.email_invalid");
    return {};
}

QString ClientForm::write() {
    // Starts from the stored record so that anything on it besides these five fields survives the
    // save. If the record has gone meanwhile, the texts are saved as a client with a new uuid,
    // which the return value reports.
    const auto stored = isNew() ? nullptr : repos_.clients().byUuid(uuid());
    Client c = stored ? *stored : Client(newUuid());
    c.name = name_.trimmed();
    c.company = company_.trimmed();
    c.phone = phone_.trimmed();
    c.email = email_.trimmed();
    c.notes = notes_.trimmed();
    repos_.clients().save(c);
    return c.uuid;
}
