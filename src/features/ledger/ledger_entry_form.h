#pragma once

#include "models/ledger.h"
#include "record_form.h"
#include "repos/repositories.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QStringList>

// The ledger entry sheet's fields and save rule. A new entry with "repeat monthly" becomes a
// rule instead, and the scheduler makes its entries (none for a month still to come).
class LedgerEntryForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    // 0 expense, 1 income: the order of the kind segments.
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY fieldsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    // As the money field shows it (grouped, in the language's digits).
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY fieldsChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY fieldsChanged)
    // Index into the twelve categories.
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList categoryLabels READ categoryLabels NOTIFY fieldsChanged)
    Q_PROPERTY(bool paid READ paid WRITE setPaid NOTIFY fieldsChanged)
    Q_PROPERTY(bool repeatMonthly READ repeatMonthly WRITE setRepeatMonthly NOTIFY fieldsChanged)
    // "Every month on day 12", the chosen date's Jalali day.
    Q_PROPERTY(QString repeatSubtitle READ repeatSubtitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY fieldsChanged)
    // The date of a new entry when none is picked: the month the user was looking at.
    Q_PROPERTY(QDateTime presetDate READ presetDate WRITE setPresetDate NOTIFY fieldsChanged)
    // The rule that made the entry, while it still exists; "" otherwise.
    Q_PROPERTY(QString ruleUuid READ ruleUuid NOTIFY fieldsChanged)

public:
    explicit LedgerEntryForm(QObject* parent = nullptr);  // over the running context's repositories
    explicit LedgerEntryForm(Repositories& repos, QObject* parent = nullptr);

    int kindIndex() const { return kind_ == LedgerKind::income ? 1 : 0; }
    void setKindIndex(int index);
    QString title() const { return title_; }
    void setTitle(const QString& v);
    QString amountText() const { return amountText_; }
    void setAmountText(const QString& v);
    QDateTime date() const { return date_; }
    void setDate(const QDateTime& v);
    QString dateText() const;
    int category() const { return int(category_); }
    void setCategory(int index);
    QStringList categoryLabels() const;
    bool paid() const { return paid_; }
    void setPaid(bool v);
    bool repeatMonthly() const { return repeatMonthly_; }
    void setRepeatMonthly(bool v);
    QString repeatSubtitle() const;
    QString note() const { return note_; }
    void setNote(const QString& v);
    QDateTime presetDate() const { return presetDate_; }
    void setPresetDate(const QDateTime& v);
    QString ruleUuid() const { return ruleUuid_; }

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
    QDateTime date_;
    LedgerCategory category_ = LedgerCategory::other;
    bool paid_ = true;
    bool repeatMonthly_ = false;
    QString note_;
    QDateTime presetDate_;
    QString ruleUuid_;
    bool dateTouched_ = false;
};
