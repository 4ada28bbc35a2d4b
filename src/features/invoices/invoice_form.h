#pragma once

#include "finance/invoice_rules.h"
#include "models/invoice.h"
#include "record_form.h"
#include "repos/repositories.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>

#include <optional>

// The invoice page's fields, suggestions, totals, payments and save rule. It follows the
// repositories: a client or project removed elsewhere is unselected, and the status follows the
// stored invoice (a payment re-settles it) until the user picks one by hand.
class InvoiceForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString presetProjectUuid READ presetProjectUuid WRITE setPresetProjectUuid NOTIFY loaded)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY changed)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)  // a status name
    // [{ value, label, color }] over the six statuses.
    Q_PROPERTY(QVariantList statusOptions READ statusOptions NOTIFY loaded)
    Q_PROPERTY(QStringList statusNames READ statusNames CONSTANT)
    Q_PROPERTY(QVariant clientUuid READ clientUuid WRITE setClientUuid NOTIFY changed)
    Q_PROPERTY(QVariant projectUuid READ projectUuid WRITE setProjectUuid NOTIFY changed)
    // [{ value, label, subtitle }], none first.
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY optionsChanged)
    Q_PROPERTY(QDateTime issueDate READ issueDate WRITE setIssueDate NOTIFY changed)
    Q_PROPERTY(QVariant dueDate READ dueDate WRITE setDueDate NOTIFY changed)
    Q_PROPERTY(QString issueDateText READ issueDateText NOTIFY changed)
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY changed)
    Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY changed)
    Q_PROPERTY(QString taxText READ taxText WRITE setTaxText NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    // [{ title, detail, lineTotal }] in order of adding.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
    // [{ label, icon, enabled }] for the selected project.
    Q_PROPERTY(QVariantList quickAdds READ quickAdds NOTIFY changed)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    // The stored invoice exists (false for a new one, or once deleted elsewhere).
    Q_PROPERTY(bool stored READ stored NOTIFY changed)
    // [{ uuid, transfer, title, subtitle, dateText, tone, glyph, negative }], newest first.
    Q_PROPERTY(QVariantList payments READ payments NOTIFY changed)
    Q_PROPERTY(QString receivedText READ receivedText NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(bool settled READ settled NOTIFY changed)
    // Received above the stored invoice's total (the transfer sheet reads the amount itself).
    Q_PROPERTY(bool hasSurplus READ hasSurplus NOTIFY changed)
    Q_PROPERTY(QString surplusText READ surplusText NOTIFY changed)

public:
    explicit InvoiceForm(QObject* parent = nullptr);  // over the running context's repositories
    explicit InvoiceForm(Repositories& repos, QObject* parent = nullptr);

    QString presetProjectUuid() const { return presetProject_; }
    void setPresetProjectUuid(const QString& uuid);
    QString number() const { return number_; }
    void setNumber(const QString& text);
    QString status() const;
    void setStatus(const QString& name);
    QVariantList statusOptions() const;
    QStringList statusNames() const;
    Q_INVOKABLE QString statusLabel(const QString& name) const;
    QVariant clientUuid() const;
    void setClientUuid(const QVariant& uuid);
    QVariant projectUuid() const;
    void setProjectUuid(const QVariant& uuid);
    QVariantList clientOptions() const { return clientOptions_; }
    QVariantList projectOptions() const { return projectOptions_; }
    QDateTime issueDate() const { return issueDate_; }
    void setIssueDate(const QDateTime& date);
    QVariant dueDate() const;
    void setDueDate(const QVariant& date);
    QString issueDateText() const;
    QString dueDateText() const;
    QString discountText() const { return discount_; }
    void setDiscountText(const QString& text);
    QString taxText() const { return tax_; }
    void setTaxText(const QString& text);
    QString notes() const { return notes_; }
    void setNotes(const QString& text);
    QVariantList items() const;
    int itemCount() const { return int(items_.size()); }
    QVariantList quickAdds() const;
    QString subtotalText() const;
    QString totalText() const;
    bool stored() const { return stored_.has_value(); }
    QVariantList payments() const { return paymentRows_; }
    QString receivedText() const;
    QString remainingText() const;
    bool settled() const;
    QString surplusText() const;
    bool hasSurplus() const { return surplus() > 0; }

    // The invoice the fields make now (what a save would write).
    Invoice value() const;
    const std::optional<Invoice>& storedInvoice() const { return stored_; }
    const QList<InvoiceItem>& itemList() const { return items_; }
    std::vector<InvoiceRules::QuickAdd> suggestions() const;
    qint64 received() const { return received_; }
    qint64 surplus() const;

    // The add-item sheet's values: "" when appended, else the error key (also when the line or
    // the subtotal with it would go beyond the money bound).
    Q_INVOKABLE QString addItem(const QString& title, const QString& qtyText,
                                const QString& priceText);
    Q_INVOKABLE void removeItem(int index);
    // Appends the suggestion's line unless a line of that title is there already; "" or the
    // error key when the line would take the invoice beyond the money bound.
    Q_INVOKABLE QString applyQuickAdd(int index);
    Q_INVOKABLE QString invoiceText() const;
    // The PDF of the current values, offered in the save dialog; the outcome comes as pdfFinished.
    Q_INVOKABLE void exportPdf(QQuickItem* context);

signals:
    void changed();
    void optionsChanged();
    void pdfFinished(const QString& outcome);

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    bool fitsWith(const InvoiceItem& item) const;
    void follow();
    void refreshOptions();
    void refreshStored();

    QString presetProject_;
    QString number_;
    int status_ = int(InvoiceStatus::draft);
    std::optional<InvoiceStatus> storedStatus_;
    bool statusPicked_ = false;
    std::optional<QString> client_;
    std::optional<QString> project_;
    QDateTime issueDate_;
    std::optional<QDateTime> dueDate_;
    QString discount_;
    QString tax_;
    QString notes_;
    QList<InvoiceItem> items_;
    bool editing_ = false;  // an existing invoice was loaded
    QString newUuid_;  // the identity a new invoice is saved under

    std::optional<Invoice> stored_;
    QVariantList paymentRows_;
    qint64 received_ = 0;
    QVariantList clientOptions_;
    QVariantList projectOptions_;
};
