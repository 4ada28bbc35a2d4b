#pragma once

#include "models/ledger.h"
#include "record_form.h"
#include "repos/repositories.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The ledger rule sheet's fields and save rule. The scheduler runs after every save; an end
// month before the start month is allowed and simply owes nothing.
class LedgerRuleForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY fieldsChanged)
    Q_PROPERTY(int dayOfMonth READ dayOfMonth WRITE setDayOfMonth NOTIFY fieldsChanged)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList categoryLabels READ categoryLabels NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY fieldsChanged)
    Q_PROPERTY(QString startDateText READ startDateText NOTIFY fieldsChanged)
    // A date, or null for an open-ended rule.
    Q_PROPERTY(QVariant endDate READ endDate WRITE setEndDate NOTIFY fieldsChanged)
    Q_PROPERTY(bool hasEnd READ hasEnd NOTIFY fieldsChanged)
    // The date, or "ledger.no_end" translated.
    Q_PROPERTY(QString endDateText READ endDateText NOTIFY fieldsChanged)
    // Where the end picker opens: the end date, else the start date.
    Q_PROPERTY(QDateTime endPickerDate READ endPickerDate NOTIFY fieldsChanged)
    // The value the picker shows: the stored one when it is offered, else 2.
    Q_PROPERTY(int remindDays READ remindDays WRITE setRemindDays NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList remindOptions READ remindOptions CONSTANT)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY fieldsChanged)

public:
    static constexpr int kRemindChoices[] = {0, 1, 2, 3, 5, 7};

    explicit LedgerRuleForm(QObject* parent = nullptr);  // over the running context's repositories
    explicit LedgerRuleForm(Repositories& repos, QObject* parent = nullptr);

    int kindIndex() const { return kind_ == LedgerKind::income ? 1 : 0; }
    void setKindIndex(int index);
    QString title() const { return title_; }
    void setTitle(const QString& v);
    QString amountText() const { return amountText_; }
    void setAmountText(const QString& v);
    int dayOfMonth() const { return dayOfMonth_; }
    void setDayOfMonth(int day);
    int category() const { return int(category_); }
    void setCategory(int index);
    QStringList categoryLabels() const;
    QDateTime startDate() const { return startDate_; }
    void setStartDate(const QDateTime& v);
    QString startDateText() const;
    QVariant endDate() const;
    void setEndDate(const QVariant& v);
    bool hasEnd() const { return endDate_.has_value(); }
    QString endDateText() const;
    QDateTime endPickerDate() const { return endDate_.value_or(startDate_); }
    Q_INVOKABLE void clearEnd() { setEndDate(QVariant()); }
    int remindDays() const;
    void setRemindDays(int days);
    // The value saved: the stored one until another is picked.
    int savedRemindDays() const { return int(remindDays_); }
    QVariantList remindOptions() const;
    Q_INVOKABLE QString remindLabel(int days) const;
    QString note() const { return note_; }
    void setNote(const QString& v);

    // Day-of-month picker labels in the language's digits.
    Q_INVOKABLE QString dayLabel(int day) const;
    Q_INVOKABLE QVariantList dayOptions() const;

signals:
    void fieldsChanged();

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    LedgerKind kind_ = LedgerKind::expense;
    QString title_;
    QString amountText_;
    int dayOfMonth_ = 1;
    LedgerCategory category_ = LedgerCategory::other;
    QDateTime startDate_;
    std::optional<QDateTime> endDate_;
    qint64 remindDays_ = 2;
    QString note_;
};
