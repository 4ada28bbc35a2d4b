#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <exception>

// The base of every edit sheet's form. Fields are properties the sheet binds; `save()` checks,
// writes and ends in `saved(uuid)` or in `error` (always a translation key). `busy` is the
// saving mark: from the first click until the save failed, and for good once it succeeded, so a
// second click while saving or while the sheet closes saves nothing.
class RecordForm : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Empty for a new record. Setting it reads the record (an unknown uuid gives a new one).
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY loaded)
    Q_PROPERTY(bool isNew READ isNew NOTIFY loaded)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit RecordForm(QObject* parent = nullptr);

    QString uuid() const { return uuid_; }
    void setUuid(const QString& uuid);
    bool isNew() const { return isNew_; }
    bool busy() const { return busy_; }
    QString error() const { return error_; }

    Q_INVOKABLE void save();
    Q_INVOKABLE void clearError() { setError({}); }

signals:
    void loaded();
    void busyChanged();
    void errorChanged();
    void saved(const QString& uuid);

protected:
    // Fills the fields from the record `uuid()` names; false when there is none (a new record).
    virtual bool load() = 0;
    // "" when the fields can be saved, else the translation key of why not.
    virtual QString validate() const { return {}; }
    // Stores the record and gives its uuid; a store error throws.
    virtual QString write() = 0;
    // For saves that wait on something; the default writes at once.
    virtual QCoro::Task<QString> writeAsync();
    // The error key of a failed write; a store failure by default.
    virtual QString failureKey(const std::exception& error) const;
    // Subclasses call this at the end of their constructor, once their fields exist.
    void reload();
    // A form that stays open after saving (a page, not a sheet) takes saves again.
    void setBusy(bool busy);

private:
    QCoro::Task<void> run();
    void setError(const QString& key);

    QString uuid_;
    bool isNew_ = true;
    bool busy_ = false;
    QString error_;
};
