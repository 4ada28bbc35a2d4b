/*
 * Turns the stored payments, invoices, expenses and clients into three display-ready lists. One
 * run of refresh() reads the repositories and today's date once, builds the figures, the
 * receivables and the months from that same reading so that they agree, and then emits changed().
 * The sums and selections come from the Finance functions, while the code here adds translated
 * labels, money text and colours. The constructor ties refresh() to the repositories, the language
 * and, when an application context exists, the session, then runs it once so the lists are filled
 * before anything reads them.
 */
#include "finance_summary_model.h"

#include "app_context.h"
#include "finance/finance_rules.h"
#include "finance/finance_summary.h"
#include "session/session_controller.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/messaging.h"

#include <algorithm>

namespace {

const QString kGreen = QStringLiteral("#1db954");
const QString kAmber = QStringLiteral("#f59e0b");
const QString kBurnt = QStringLiteral("#c2410c");
const QString kDarkGreen = QStringLiteral("#15803d");

QString moneyToman(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

// The key serves twice: it goes out unchanged as the entry's identifier and is also the
// translation key of its label.
QVariantMap figure(const char* key, qint64 value, const QString& color) {
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("label"), tr_(QString::fromLatin1(key))},
            {QStringLiteral("value"), moneyToman(value)},
            {QStringLiteral("color"), color}};
}

// Zero counts as a gain: -1 gives the burnt colour, 0 and 1 give dark green.
QString netColor(qint64 v) {
    return v < 0 ? kBurnt : kDarkGreen;
}

}  // namespace

FinanceSummaryModel::FinanceSummaryModel(QObject* parent) : FinanceSummaryModel(app().repos(), parent) {}

// Works on the repositories it is given and keeps only a reference, so they must outlive the
// model. The session is connected only if an AppContext exists, which lets this constructor run
// without one.
FinanceSummaryModel::FinanceSummaryModel(Repositories& repos, QObject* parent)
    : QObject(parent), repos_(repos) {
    for (RepoNotifier* n : {repos_.paymentRecords().notifier(), repos_.invoices().notifier(),
                            repos_.expenses().notifier(), repos_.clients().notifier()})
        connect(n, &RepoNotifier::changed, this, &FinanceSummaryModel::refresh);
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &FinanceSummaryModel::refresh);
    // The reminder signs with the user's name.
    if (AppContext::instance())
        connect(&app().session(), &SessionController::stateChanged, this,
                &FinanceSummaryModel::refresh);
    refresh();
}

QVariantMap FinanceSummaryModel::colors() const {
    return {{QStringLiteral("income"), kDarkGreen},
            {QStringLiteral("expense"), kBurnt},
            {QStringLiteral("due"), kAmber},
            {QStringLiteral("lateBell"), QStringLiteral("#b45309")}};
}

int FinanceSummaryModel::columnAt(qreal x, qreal width, bool rtl) const {
    return Finance::chartColumnAt(x, width, rtl);
}

void FinanceSummaryModel::refresh() {
    const auto payments = repos_.paymentRecords().items();
    const auto invoices = repos_.invoices().items();
    const auto expenses = repos_.expenses().items();
    const auto clients = repos_.clients().items();
    // Converted to local time before the date is taken, so days late and month boundaries follow
    // the user's own midnight.
    const QDate today = Clock::now().toLocalTime().date();

    const Finance::SummaryFigures f = Finance::summaryFigures(*payments, *invoices, *expenses, today);
    figures_ = {figure("finance.this_month", f.thisMonth, kGreen),
                figure("finance.last_month", f.lastMonth, QString()),
                figure("finance.total_income", f.totalIncome, QString()),
                figure("finance.outstanding", f.outstanding, kAmber),
                figure("finance.expenses_this_month", f.expensesThisMonth, kBurnt),
                figure("finance.net_this_month", f.netThisMonth, netColor(f.netThisMonth)),
                figure("finance.net_this_year", f.netThisYear, netColor(f.netThisYear))};

    // Without an application context there is no session to ask, so the reminders get an empty
    // sender name.
    const QString me = AppContext::instance() ? app().session().fullName() : QString();
    receivables_.clear();
    for (const Finance::Receivable& r : Finance::receivables(*invoices, *payments, *clients, today)) {
        // Lateness starts at one full day: daysLate 1 shows the counted text, while 0 or less
        // shows the "not due yet" text.
        const bool late = r.daysLate >= 1;
        receivables_ << QVariantMap{
            {QStringLiteral("key"), r.key},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("phone"), r.phone},
            {QStringLiteral("amountText"), moneyToman(r.amount)},
            {QStringLiteral("daysLate"), r.daysLate},
            {QStringLiteral("late"), late},
            {QStringLiteral("lateText"),
             late ? tr_(QStringLiteral("finance.days_late"),
                        {{QStringLiteral("count"), Formats::number(r.daysLate)}})
                  : tr_(QStringLiteral("finance.not_due_yet"))},
            {QStringLiteral("canMessage"), Messaging::canMessage(r.phone)},
            {QStringLiteral("reminder"),
             Finance::paymentReminderText(r.amount, r.name, r.invoiceNumbers, me)}};
    }

    const auto months = Finance::monthFigures(*payments, *expenses, today);
    // The highest monthly income becomes the common scale for the bars. Starting at 1 keeps the
    // scale positive when no month has income; incomes of 0, 500 and 2000 give a scale of 2000.
    qint64 scale = 1;
    for (const Finance::MonthFigure& m : months) scale = std::max(scale, m.income);
    const bool fa = Formats::isFa();
    months_.clear();
    for (const Finance::MonthFigure& m : months) {
        // Raw numbers and their formatted texts go out side by side. A month without income gets
        // an empty caption, and the net text can be negative, as with income 300 and expenses 500,
        // which formats -200.
        months_ << QVariantMap{
            {QStringLiteral("label"), Formats::monthName(m.month)},
            {QStringLiteral("income"), m.income},
            {QStringLiteral("expenses"), m.expenses},
            {QStringLiteral("receipts"), m.receipts},
            {QStringLiteral("fraction"), Finance::barFraction(m.income, scale)},
            {QStringLiteral("caption"), m.income == 0 ? QString() : Finance::compactAmount(m.income, fa)},
            {QStringLiteral("incomeText"), moneyToman(m.income)},
            {QStringLiteral("expensesText"), moneyToman(m.expenses)},
            {QStringLiteral("netText"), moneyToman(m.income - m.expenses)},
            {QStringLiteral("receiptsText"), Formats::number(m.receipts)},
            {QStringLiteral("hasExpenses"), m.expenses > 0}};
    }
    emit changed();
}
