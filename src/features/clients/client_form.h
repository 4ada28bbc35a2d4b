#pragma once

#include "record_form.h"
#include "repos/repositories.h"

#include <QQmlEngine>

// The client sheet's fields and save rule: a name is required, an e-mail must look like one.
class ClientForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString company READ company WRITE setCompany NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)

public:
    explicit ClientForm(QObject* parent = nullptr);  // over the running context's repositories
    explicit ClientForm(Repositories& repos, QObject* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& v) { assign(name_, v); }
    QString company() const { return company_; }
    void setCompany(const QString& v) { assign(company_, v); }
    QString phone() const { return phone_; }
    void setPhone(const QString& v) { assign(phone_, v); }
    QString email() const { return email_; }
    void setEmail(const QString& v) { assign(email_, v); }
    QString notes() const { return notes_; }
    void setNotes(const QString& v) { assign(notes_, v); }

    // One at-sign, no white space, a dot somewhere after the at-sign.
    static bool looksLikeEmail(const QString& email);

signals:
    void fieldsChanged();

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    void assign(QString& field, const QString& value);

    QString name_, company_, phone_, email_, notes_;
};
