/*
 * Holds the editable state behind the income and expense sheets and exposes it to QML as
 * properties. QML writes through the setters into private fields, and fieldsChanged is the signal
 * that tells bindings to read them again. The inherited load, validate and write hooks are
 * overridden here to fill the fields, check them and store the record, with repos_ as the source
 * of data. Option lists and presets notify through the inherited loaded signal instead, so their
 * bindings follow loading and not field edits.
 */
#pragma once

#include "utils/money.h"

#include "models/expense.h"
#include "record_form.h"
#include "repos/repositories.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

// The income sheet's fields and save rule. A new income may come with an invoice and a project
// chosen beforehand; a choice that names nothing (any more) is dropped. Saving re-settles the
// chosen invoice and the one the income was moved away from.
class IncomeForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    // Whole toman: QML numbers are doubles; the setter rounds.
    Q_PROPERTY(double amount READ amountValue WRITE setAmountValue NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY fieldsChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY fieldsChanged)
    Q_PROPERTY(QString method READ method WRITE setMethod NOTIFY fieldsChanged)  // a method name
    Q_PROPERTY(QStringList methods READ methods CONSTANT)
    Q_PROPERTY(QVariant projectUuid READ projectUuid WRITE setProjectUuid NOTIFY fieldsChanged)
    Q_PROPERTY(QVariant invoiceUuid READ invoiceUuid WRITE setInvoiceUuid NOTIFY fieldsChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY fieldsChanged)
    // [{ value, label, subtitle }]: none first.
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY loaded)
    Q_PROPERTY(QVariantList invoiceOptions READ invoiceOptions NOTIFY loaded)
    Q_PROPERTY(QString presetInvoiceUuid READ presetInvoiceUuid WRITE setPresetInvoiceUuid NOTIFY loaded)
    Q_PROPERTY(QString presetProjectUuid READ presetProjectUuid WRITE setPresetProjectUuid NOTIFY loaded)

public:
    explicit IncomeForm(QObject* parent = nullptr);  // over the running context's repositories
    // Keeps only a reference to repos, so the repositories must outlive the form.
    explicit IncomeForm(Repositories& repos, QObject* parent = nullptr);

    // The exact integer value for C++ callers; QML reads the same field through amountValue.
    qint64 amount() const { return amount_; }
    void setAmount(qint64 amount);
    // A double holds whole numbers exactly up to 2^53 (9,007,199,254,740,992), so amounts within
    // that range reach QML unchanged.
    double amountValue() const { return double(amount_); }
    // Rounds first and then goes through setAmount, so QML and C++ edits share one path into
    // amount_.
    void setAmountValue(double amount) { setAmount(Money::whole(amount)); }
    QDateTime date() const { return date_; }
    void setDate(const QDateTime& date);
    QString dateText() const;
    QString method() const;
    void setMethod(const QString& name);
    QStringList methods() const;
    Q_INVOKABLE QString methodLabel(const QString& name) const;
    // A QVariant and not a QString, because the field behind it is optional and QML needs a way to
    // see and set "none".
    QVariant projectUuid() const;
    void setProjectUuid(const QVariant& uuid);
    QVariant invoiceUuid() const;
    void setInvoiceUuid(const QVariant& uuid);
    QString note() const { return note_; }
    void setNote(const QString& note);
    QVariantList projectOptions() const { return projectOptions_; }
    QVariantList invoiceOptions() const { return invoiceOptions_; }
    QString presetInvoiceUuid() const { return presetInvoice_; }
    void setPresetInvoiceUuid(const QString& uuid);
    QString presetProjectUuid() const { return presetProject_; }
    void setPresetProjectUuid(const QString& uuid);

signals:
    void fieldsChanged();

protected:
    bool load() override;
    // Const, so checking cannot alter the fields; whatever it inspects must already be in place
    // from load or the setters.
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    qint64 amount_ = 0;
    // A default QDateTime is invalid, so there is no usable date until one is assigned.
    QDateTime date_;
    // Stored as an integer, while the QML property carries a name; method() and setMethod() stand
    // on either side of that conversion.
    int method_ = 0;
    // An empty optional means no project is chosen, which keeps "none" distinct from a string;
    // invoice_ works the same way.
    std::optional<QString> project_;
    std::optional<QString> invoice_;
    QString note_;
    QString presetInvoice_;
    QString presetProject_;
    QVariantList projectOptions_;
    QVariantList invoiceOptions_;
};

// The expense sheet's fields and save rule.
class ExpenseForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    // Whole toman: QML numbers are doubles; the setter rounds.
    Q_PROPERTY(double amount READ amountValue WRITE setAmountValue NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY fieldsChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY fieldsChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QVariant projectUuid READ projectUuid WRITE setProjectUuid NOTIFY fieldsChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY loaded)

public:
    explicit ExpenseForm(QObject* parent = nullptr);  // over the running context's repositories
    // As with the income form, repos is held by reference and has to live longer than the form.
    explicit ExpenseForm(Repositories& repos, QObject* parent = nullptr);

    qint64 amount() const { return amount_; }
    void setAmount(qint64 amount);
    double amountValue() const { return double(amount_); }
    void setAmountValue(double amount) { setAmount(Money::whole(amount)); }
    QDateTime date() const { return date_; }
    void setDate(const QDateTime& date);
    QString dateText() const;
    QString category() const;
    void setCategory(const QString& name);
    QStringList categories() const;
    Q_INVOKABLE QString categoryLabel(const QString& name) const;
    QVariant projectUuid() const;
    void setProjectUuid(const QVariant& uuid);
    QString note() const { return note_; }
    void setNote(const QString& note);
    QVariantList projectOptions() const { return projectOptions_; }

signals:
    void fieldsChanged();

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    qint64 amount_ = 0;
    QDateTime date_;
    // Starts as the integer value of ExpenseCategory::other, so a form whose category was not set
    // still holds a real category. The QML side sees the category as a name.
    int category_ = int(ExpenseCategory::other);
    std::optional<QString> project_;
    QString note_;
    QVariantList projectOptions_;
};
