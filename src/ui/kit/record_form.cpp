/*
 * Reads a record into a form and saves it through a coroutine. A save validates, sets busy, awaits
 * the write, then emits saved() or sets an error key; validation fails before busy is ever set, so
 * the form can be submitted again at once.
 */
#include "record_form.h"

#include <QLoggingCategory>
#include <QPointer>

#include <optional>

Q_LOGGING_CATEGORY(lcRecordForm, "zelvant.form")

RecordForm::RecordForm(QObject* parent) : QObject(parent) {}

void RecordForm::setUuid(const QString& uuid) {
    if (uuid == uuid_) return;
    uuid_ = uuid;
    reload();
}

void RecordForm::reload() {
    isNew_ = !load();
    emit loaded();
}

QString RecordForm::failureKey(const std::exception&) const {
    return QStringLiteral("common.error_failed");
}

QCoro::Task<QString> RecordForm::writeAsync() {
    co_return write();
}

void RecordForm::save() {
    if (busy_) return;
    // The returned task is dropped on purpose: a QCoro coroutine runs on without it, and run()
    // reports through signals.
    run();
}

QCoro::Task<void> RecordForm::run() {
    setError({});
    if (const QString problem = validate(); !problem.isEmpty()) {
        setError(problem);
        co_return;
    }
    setBusy(true);
    // The form can be destroyed while the write is pending. This pointer then turns null, and no
    // member may be touched after the await until it has been checked.
    QPointer<RecordForm> self(this);
    QString savedUuid;
    std::optional<QString> failure;
    try {
        savedUuid = co_await writeAsync();
    } catch (const std::exception& e) {
        qCWarning(lcRecordForm) << "save failed:" << e.what();
        if (self) failure = failureKey(e);
    }
    if (!self) co_return;
    if (failure) {
        setError(*failure);
        setBusy(false);
        co_return;
    }
    // Stays busy: the sheet closes now and must not save a second time.
    emit saved(savedUuid);
}

void RecordForm::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    emit busyChanged();
}

void RecordForm::setError(const QString& key) {
    if (key == error_) return;
    error_ = key;
    emit errorChanged();
}
