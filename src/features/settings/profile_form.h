#pragma once

#include "record_form.h"

#include <QQmlEngine>

class SessionController;
struct ProfileUpdate;

// The profile screen's fields and save rule. Filled from the signed-in profile; saving checks
// the names, the mobile, the card and the Sheba number in that order and sends the cleaned
// values to the server. `error` holds the banner's key. The card and Sheba check digits are
// verified as the user types (`cardWarning`, `shebaWarning`): a warning, never a refusal.
class ProfileForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY fieldsChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY fieldsChanged)
    Q_PROPERTY(QString mobile READ mobile WRITE setMobile NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email NOTIFY fieldsChanged)
    Q_PROPERTY(QString jobTitle READ jobTitle WRITE setJobTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString holderName READ holderName WRITE setHolderName NOTIFY fieldsChanged)
    Q_PROPERTY(QString bankName READ bankName WRITE setBankName NOTIFY fieldsChanged)
    Q_PROPERTY(QString cardNumber READ cardNumber WRITE setCardNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString sheba READ sheba WRITE setSheba NOTIFY fieldsChanged)
    // Translation keys, "" when the number's check digits add up (or it is empty or refused).
    Q_PROPERTY(QString cardWarning READ cardWarning NOTIFY fieldsChanged)
    Q_PROPERTY(QString shebaWarning READ shebaWarning NOTIFY fieldsChanged)
    Q_PROPERTY(int cardMaxDigits READ cardMaxDigits CONSTANT)
    // The server's word, not a field: the switch opens a sheet that asks for the password.
    Q_PROPERTY(bool twoFactorEnabled READ twoFactorEnabled NOTIFY twoFactorChanged)

public:
    explicit ProfileForm(QObject* parent = nullptr);
    // Tests hand their own session; the program's is used otherwise.
    explicit ProfileForm(SessionController& session, QObject* parent = nullptr);

    QString firstName() const { return firstName_; }
    void setFirstName(const QString& v) { set(firstName_, v); }
    QString lastName() const { return lastName_; }
    void setLastName(const QString& v) { set(lastName_, v); }
    QString mobile() const { return mobile_; }
    void setMobile(const QString& v) { set(mobile_, v); }
    QString email() const { return email_; }
    QString jobTitle() const { return jobTitle_; }
    void setJobTitle(const QString& v) { set(jobTitle_, v); }
    QString holderName() const { return holderName_; }
    void setHolderName(const QString& v) { set(holderName_, v); }
    QString bankName() const { return bankName_; }
    void setBankName(const QString& v) { set(bankName_, v); }
    QString cardNumber() const { return cardNumber_; }
    void setCardNumber(const QString& v) { set(cardNumber_, v); }
    QString sheba() const { return sheba_; }
    void setSheba(const QString& v) { set(sheba_, v); }
    QString cardWarning() const;
    QString shebaWarning() const;
    int cardMaxDigits() const;
    bool twoFactorEnabled() const;

    // The field the first failing rule is about ("name", "mobile", "card", "sheba"), "" when
    // every rule passes: the screen scrolls to it and gives it the keys.
    Q_INVOKABLE QString faultyField() const;

    // What a save sends, once the fields passed validation.
    ProfileUpdate update() const;

signals:
    void fieldsChanged();
    void twoFactorChanged();

protected:
    bool load() override;
    QString validate() const override;
    QCoro::Task<QString> writeAsync() override;
    QString write() override { return {}; }
    QString failureKey(const std::exception& error) const override;

private:
    ProfileForm(SessionController* session, QObject* parent);
    void set(QString& field, const QString& value);
    SessionController& session() const;

    SessionController* session_ = nullptr;
    QString firstName_, lastName_, mobile_, email_, jobTitle_;
    QString holderName_, bankName_, cardNumber_, sheba_;
};
