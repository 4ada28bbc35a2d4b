/*
 * Carries out finance actions started from QML and reports success as a bool. FinanceActions looks
 * a payment up by uuid, changes it through the repositories and has the affected invoices settled
 * again. MessagingLinks is independent of it: it builds a messenger link, asks the system to open
 * it and shows a snack when either step fails.
 */
#include "finance_actions.h"

#include "app_context.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "repos/repos.h"
#include "snack_host.h"
#include "ui_context.h"
#include "utils/localization.h"
#include "utils/messaging.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFinanceActions, "zelvant.finance")

FinanceActions::FinanceActions(QObject* parent) : FinanceActions(app().repos(), parent) {}

// The repositories are kept by reference and must outlive this object.
FinanceActions::FinanceActions(Repositories& repos, QObject* parent)
    : QObject(parent), repos_(repos) {}

bool FinanceActions::isTransfer(const QString& paymentUuid) const {
    const auto p = repos_.paymentRecords().byUuid(paymentUuid);
    return p && p->isTransfer();
}

bool FinanceActions::removeIncome(const QString& paymentUuid) {
    auto& payments = repos_.paymentRecords();
    const auto p = payments.byUuid(paymentUuid);
    if (!p) return false;
    // The copy keeps the uuid and the invoice link at hand after the record is removed.
    const PaymentRecord removed = *p;
    try {
        payments.remove(removed.uuid);
        // Settling comes after the removal, so the payments handed over no longer hold this
        // income. An income without an invoice needs no settling.
        if (removed.invoiceUuid)
            Finance::resettle(payments, repos_.invoices(), *removed.invoiceUuid);
    } catch (const std::exception& e) {
        qCWarning(lcFinanceActions) << "income removal failed:" << e.what();
        return false;
    }
    return true;
}

bool FinanceActions::undoTransfer(const QString& paymentUuid) {
    const auto p = repos_.paymentRecords().byUuid(paymentUuid);
    if (!p) return false;
    const PaymentRecord half = *p;
    return Finance::undoTransfer(repos_.paymentRecords(), repos_.invoices(), half);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Without a context item there is nowhere to show the snack; the caller's false is then the only
// sign of failure.
void failed(QQuickItem* context) {
    if (context) ui().snackHost().showSnack(context, tr_(QStringLiteral("clients.contact_failed")));
}

}  // namespace

bool MessagingLinks::canMessage(const QString& phone) const {
    return Messaging::canMessage(phone);
}

bool MessagingLinks::openWhatsapp(QQuickItem* context, const QString& phone, const QString& message) {
    const auto link = Messaging::whatsapp(phone, message);
    if (!link || !Messaging::openLink(*link)) {
        failed(context);
        return false;
    }
    return true;
}

bool MessagingLinks::openTelegram(QQuickItem* context, const QString& phone, const QString& message) {
    const auto link = Messaging::telegram(phone);
    // Checked before the clipboard is touched, so a phone that gives no link leaves the user's
    // clipboard as it was.
    if (!link) {
        failed(context);
        return false;
    }
    // The copy happens before the chat opens, so the text is ready to paste there. If opening then
    // fails, the message stays on the clipboard and the failure snack follows the copied one.
    if (!message.isEmpty()) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(message);
        if (context)
            ui().snackHost().showSnack(context, tr_(QStringLiteral("clients.message_copied")));
    }
    if (!Messaging::openLink(*link)) {
        failed(context);
        return false;
    }
    return true;
}
