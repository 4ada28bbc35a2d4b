#pragma once

#include "record_form.h"
#include "repos/repositories.h"

#include <QQmlEngine>
#include <QVariantList>

#include <optional>

// The note sheet's fields and save rule: title, body, pin and the project choice among the
// offered projects.
class NoteForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY bodyChanged)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    // null for no project.
    Q_PROPERTY(QVariant projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectChanged)
    // [{ value, label, subtitle }]: none first, then the open projects (and the note's own).
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY loaded)
    Q_PROPERTY(int maxBodyLength READ maxBodyLength CONSTANT)

public:
    static constexpr int kMaxBodyLength = 10000;

    explicit NoteForm(QObject* parent = nullptr);  // over the running context's repositories
    explicit NoteForm(Repositories& repos, QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QString body() const { return body_; }
    void setBody(const QString& body);
    bool pinned() const { return pinned_; }
    void setPinned(bool pinned);
    QVariant projectUuid() const;
    void setProjectUuid(const QVariant& value);
    QVariantList projectOptions() const { return projectOptions_; }
    int maxBodyLength() const { return kMaxBodyLength; }

signals:
    void titleChanged();
    void bodyChanged();
    void pinnedChanged();
    void projectChanged();

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    QString title_;
    QString body_;
    bool pinned_ = false;
    std::optional<QString> projectUuid_;
    QVariantList projectOptions_;
};
