/*
 * Holds the shared money rules for invoices and payments, plus the lookup of translation keys,
 * colours and labels. The settled amount is added up from the payment list on each call, and only
 * resettle writes a result back, through the invoice repository. Display code goes from an enum
 * value to a key and from the key to text, so the label functions depend on the key functions.
 * None of the functions keeps state between calls.
 */
#include "finance/finance_rules.h"

#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"

namespace Finance {

// Worked out on each call and never written back, so the stored status that resettle reads can
// differ from the one shown.
InvoiceStatus displayedStatus(const Invoice& invoice) {
    return invoice.isOverdue() ? InvoiceStatus::overdue : invoice.status;
}

// Scans the whole payment list for one invoice. A payment without an invoice uuid never compares
// equal to the one given, so it is left out.
qint64 received(const RecordList<PaymentRecord>& payments, const QString& invoiceUuid) {
    qint64 sum = 0;
    for (const PaymentRecord& p : payments)
        if (p.invoiceUuid == invoiceUuid) Money::addTo(sum, p.amount);
    return sum;
}

qint64 remaining(const RecordList<PaymentRecord>& payments, const Invoice& invoice) {
    const qint64 left = Money::sub(invoice.total(), received(payments, invoice.uuid));
    // An overpaid invoice owes nothing rather than a negative sum: a total of 500 with 650
    // received gives -150, returned as 0.
    return left >= 1 ? left : 0;
}

void resettle(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
              const QString& invoiceUuid) {
    const auto invoice = invoices.byUuid(invoiceUuid);
    if (!invoice) return;
    const InvoiceStatus current = invoice->status;
    if (current == InvoiceStatus::voided || current == InvoiceStatus::draft) return;
    const auto list = payments.items();
    // Kept apart from the sum, because payments can cancel out: 200 in and -200 out leave a sum of
    // 0 although payments exist.
    bool any = false;
    qint64 sum = 0;
    for (const PaymentRecord& p : *list) {
        if (p.invoiceUuid != invoice->uuid) continue;
        any = true;
        Money::addTo(sum, p.amount);
    }
    // Without payments only a sent or overdue invoice gets past here. Its sum is 0, so it becomes
    // paid if its total is 0 or less and otherwise keeps its status.
    if (!any && (current == InvoiceStatus::paid || current == InvoiceStatus::partial)) return;
    InvoiceStatus next;
    // The order of the tests matters. Full payment comes first so that an overdue invoice can
    // become paid, while a part payment leaves it overdue. For the others, with a total of 500, a
    // sum of 200 gives partial and a sum of 0 gives sent.
    if (sum >= invoice->total())
        next = InvoiceStatus::paid;
    else if (current == InvoiceStatus::overdue)
        next = InvoiceStatus::overdue;
    else if (sum < 1)
        next = InvoiceStatus::sent;
    else
        next = InvoiceStatus::partial;
    if (next != current) invoices.save(invoice->copyWith({.status = next}));
}

QString invoiceStatusKey(InvoiceStatus s) {
    switch (s) {
        case InvoiceStatus::draft:
            return QStringLiteral("finance.status_draft");
        case InvoiceStatus::sent:
            return QStringLiteral("finance.status_sent");
        case InvoiceStatus::partial:
            return QStringLiteral("finance.status_partial");
        case InvoiceStatus::paid:
            return QStringLiteral("finance.status_paid");
        case InvoiceStatus::overdue:
            return QStringLiteral("finance.status_overdue");
        case InvoiceStatus::voided:
            return QStringLiteral("finance.status_void");
    }
    // Reached only by a value outside the enumerators above, which gets an empty key.
    return {};
}

QColor invoiceStatusColor(InvoiceStatus s) {
    switch (s) {
        case InvoiceStatus::draft:
            return QColor(0x64748B);
        case InvoiceStatus::sent:
            return QColor(0x3B82F6);
        case InvoiceStatus::partial:
            return QColor(0xF59E0B);
        case InvoiceStatus::paid:
            return QColor(0x1DB954);
        case InvoiceStatus::overdue:
            return QColor(0xC2410C);
        case InvoiceStatus::voided:
            return QColor(0x94A3B8);
    }
    // A default QColor is invalid, which callers can test with isValid().
    return {};
}

QString payMethodKey(PayMethod m) {
    // Whole keys, so the check for missing translations can see them.
    static const char* const keys[] = {"finance.method_card", "finance.method_transfer",
                                       "finance.method_cash", "finance.method_gateway",
                                       "finance.method_other"};
    // The enumerator's number is the index, so the keys must stand in the declaration order of
    // PayMethod, and a new method needs its key at the same position.
    return QString::fromLatin1(keys[std::size_t(m)]);
}

QString paymentMethodKey(const PaymentRecord& p) {
    return p.isTransfer() ? QStringLiteral("finance.transfer_method") : payMethodKey(p.method);
}

QString expenseCategoryKey(ExpenseCategory c) {
    // Whole keys, so the check for missing translations can see them.
    static const char* const keys[] = {"finance.category_software",    "finance.category_hardware",
                                       "finance.category_transport",   "finance.category_office",
                                       "finance.category_outsourcing", "finance.category_tax",
                                       "finance.category_other"};
    // Indexed by the enumerator's number as in payMethodKey: reordering or extending
    // ExpenseCategory means changing this table too. The colour switch below goes by name and does
    // not depend on the order.
    return QString::fromLatin1(keys[std::size_t(c)]);
}

QColor expenseCategoryColor(ExpenseCategory c) {
    switch (c) {
        case ExpenseCategory::software:
            return QColor(0x3B82F6);
        case ExpenseCategory::hardware:
            return QColor(0x8B5CF6);
        case ExpenseCategory::transport:
            return QColor(0xF59E0B);
        case ExpenseCategory::office:
            return QColor(0x64748B);
        case ExpenseCategory::outsourcing:
            return QColor(0x0EA5E9);
        case ExpenseCategory::tax:
            return QColor(0xC2410C);
        case ExpenseCategory::other:
            return QColor(0x94A3B8);
    }
    return {};
}

QColor incomeColor(const PaymentRecord& p) {
    // Both conditions are needed: a negative amount that is not a transfer stays green.
    return p.isTransfer() && p.amount < 0 ? QColor(0xF59E0B) : QColor(0x1DB954);
}

QString invoiceStatusLabel(InvoiceStatus s) {
    return tr_(invoiceStatusKey(s));
}
QString payMethodLabel(PayMethod m) {
    return tr_(payMethodKey(m));
}
QString expenseCategoryLabel(ExpenseCategory c) {
    return tr_(expenseCategoryKey(c));
}

QString paymentReminderText(qint64 amount, const QString& clientName,
                            const QStringList& invoiceNumbers, const QString& me) {
    const QString joiner = Formats::isFa() ? QStringLiteral("\u060C ") : QStringLiteral(", ");
    // Each number in its own left-to-right piece: the text is pasted into messengers, which
    // would otherwise show "1405-003" after Persian words as "003-1405".
    QStringList numbers;
    for (const QString& n : invoiceNumbers) numbers << Formats::code(n);
    // The numbers are joined after each was wrapped, so the separators stay outside the
    // left-to-right pieces and follow the direction of the sentence.
    return tr_(QStringLiteral("finance.reminder_message"),
               {{QStringLiteral("client"), clientName},
                {QStringLiteral("amount"), Formats::money(amount)},
                {QStringLiteral("invoices"), numbers.join(joiner)},
                {QStringLiteral("me"), me}});
}

}  // namespace Finance
