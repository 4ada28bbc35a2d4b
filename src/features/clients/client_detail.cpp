/*
 * Loads one client's fields, account summary, reminder text and project list into display-ready
 * members, and passes the contact and export actions on to the messaging and statement helpers. A
 * new uuid triggers load(), which refills the members and then emits changed(). The contact
 * actions use the phone, email and reminder stored by the last load().
 */
#include "client_detail.h"

#include "app_context.h"
#include "client_statement.h"
#include "finance/client_account.h"
#include "finance_actions.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "ui_context.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/messaging.h"

#include <QUrl>

namespace {

// Returns true only if the link was opened. An empty path skips the attempt and counts as a
// failure like any other. The message needs a context item; with null the caller gets just the
// false result.
bool openOrSay(QQuickItem* context, const QString& scheme, const QString& path) {
    QUrl url;
    url.setScheme(scheme);
    url.setPath(path);
    if (!path.isEmpty() && Messaging::openLink(url)) return true;
    if (context) ui().snackHost().showSnack(context, tr_(QStringLiteral("clients.contact_failed")));
    return false;
}

}  // namespace

ClientDetail::ClientDetail(QObject* parent) : ClientDetail(app().repos(), parent) {}

ClientDetail::ClientDetail(Repositories& repos, QObject* parent) : QObject(parent), repos_(repos) {}

void ClientDetail::setClientUuid(const QString& uuid) {
    // Setting the same uuid again does not reload; call load() for that.
    if (uuid == clientUuid_) return;
    clientUuid_ = uuid;
    load();
}

// An unknown uuid resets the fields to empty values, so nothing of the previously shown client
// remains.
void ClientDetail::load() {
    const auto client = repos_.clients().byUuid(clientUuid_);
    exists_ = bool(client);
    name_ = client ? client->name : QString();
    company_ = client ? client->company : QString();
    phone_ = client ? client->phone : QString();
    email_ = client ? client->email : QString();
    notes_ = client ? client->notes : QString();
    canMessage_ = Messaging::canMessage(phone_);

    // With no client, a default-constructed account feeds the same steps below, so they need no
    // separate branch.
    const ClientAccount account = client ? ClientAccount::of(clientUuid_) : ClientAccount{};
    hasAccount_ = account.hasActivity();
    settled_ = account.settled();
    balanceText_ = tr_(account.balanceKey()) + QStringLiteral(": ") +
                   Formats::money(account.balanceAmount()) + QLatin1Char(' ') +
                   tr_(QStringLiteral("common.toman"));
    accountText_ = tr_(QStringLiteral("clients.open_invoices"),
                       {{QStringLiteral("count"), Formats::number(account.openInvoices())}});
    if (const auto last = account.lastPaymentDate())
        accountText_ += Formats::dot() + tr_(QStringLiteral("clients.last_payment")) +
                        QStringLiteral(": ") + Formats::date(*last);

    // The model can be built on given repositories with no running context; the sender's name is
    // then empty and app() is not called.
    const QString me = AppContext::instance() ? app().session().fullName() : QString();
    reminder_ = account.reminderText(name_, me);

    // Cleared first because load() can run many times and the matches are appended.
    projects_.clear();
    if (client)
        for (const Project& p : *repos_.projects().items())
            if (p.clientUuid == clientUuid_)
                projects_ << QVariantMap{{QStringLiteral("uuid"), p.uuid},
                                         {QStringLiteral("title"), p.title}};
    emit changed();
}

bool ClientDetail::callPhone(QQuickItem* context) const {
    return openOrSay(context, QStringLiteral("tel"), phone_);
}

bool ClientDetail::sendEmail(QQuickItem* context) const {
    return openOrSay(context, QStringLiteral("mailto"), email_);
}

bool ClientDetail::openWhatsapp(QQuickItem* context) const {
    MessagingLinks links;
    // The reminder prepared by load() goes along as the message text, here and for Telegram.
    return links.openWhatsapp(context, phone_, reminder_);
}

bool ClientDetail::openTelegram(QQuickItem* context) const {
    MessagingLinks links;
    return links.openTelegram(context, phone_, reminder_);
}

void ClientDetail::exportStatement(QQuickItem* context) const {
    ClientStatement::exportFor(context, repos_, clientUuid_);
}
