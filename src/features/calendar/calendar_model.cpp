/*
 * Turns the repositories' records, one shown month and one selected date into display-ready rows
 * for a month grid and a day list. A record change, a language change, an accepted month step or
 * an accepted day choice ends in refresh(), which rebuilds the cells, the worked text and the
 * events, then emits the one changed() signal. The grid and the selected date are the real state;
 * the rest is derived from them. taskUuids() and dueRows() filter the events of the last refresh()
 * and query no repository.
 */
#include "calendar_model.h"

#include "app_context.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/jalali.h"
#include "utils/localization.h"

#include "days_off.h"

#include <algorithm>

namespace {

QString moneyText(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

// The key joins kind and uuid, so rows of different kinds stay distinct even if their uuids match:
// kind 1 with uuid "ab" gives "1-ab". The glyph is read as Latin-1, so pass plain ASCII names.
QVariantMap eventRow(int kind, const QString& uuid, const char* glyph, const QString& title,
                     const QString& caption, const QString& projectUuid = {},
                     const QString& invoiceUuid = {}) {
    return {{QStringLiteral("key"), QString::number(kind) + QLatin1Char('-') + uuid},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("glyph"), QString::fromLatin1(glyph)},
            {QStringLiteral("title"), title},
            {QStringLiteral("caption"), caption},
            {QStringLiteral("projectUuid"), projectUuid},
            {QStringLiteral("invoiceUuid"), invoiceUuid}};
}

}  // namespace

CalendarModel::CalendarModel(QObject* parent) : CalendarModel(app().repos(), parent) {}

// The repositories are held by reference and must outlive the model. The closing followLanguage()
// call builds the first grid, so the model has content as soon as it is constructed.
CalendarModel::CalendarModel(Repositories& repos, QObject* parent)
    : QObject(parent), repos_(repos) {
    // Clients are watched although they have no events of their own: an invoice row may show the
    // client's name.
    for (RepoNotifier* n : {repos_.tasks().notifier(), repos_.projects().notifier(),
                            repos_.milestones().notifier(), repos_.invoices().notifier(),
                            repos_.timeEntries().notifier(), repos_.clients().notifier()})
        connect(n, &RepoNotifier::changed, this, &CalendarModel::refresh);
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &CalendarModel::followLanguage);
    selected_ = Clock::now().date();
    followLanguage();
}

// On the first language and on every change of it, the current month of that calendar.
void CalendarModel::followLanguage() {
    const QString language = Formats::language();
    // The same language announced again only rebuilds the texts and keeps the month and selection.
    // The days test lets the first call through, when no grid exists yet.
    if (language == language_ && grid_.days > 0) {
        refresh();
        return;
    }
    language_ = language;
    const bool jalali = Formats::isFa();
    selected_ = Clock::now().date();
    // A month number means different days in the two calendars, so the month is derived again from
    // today, not carried over.
    grid_ = CalendarRules::grid(CalendarRules::monthOf(selected_, jalali), jalali);
    refresh();
}

void CalendarModel::showMonth(YearMonth shown) {
    // A year out of range is ignored: the month and selection stay as they were and changed() is
    // not emitted. Previous, next and setMonth() all pass through here.
    if (shown.year < Jalali::kMinYear + 1 || shown.year > (grid_.jalali ? Jalali::kMaxYear - 1 : 9999))
        return;
    grid_ = CalendarRules::grid(shown, grid_.jalali);
    selected_ = grid_.firstDay;
    refresh();
}

void CalendarModel::setMonth(int year, int month) {
    // Month numbers are rejected, not wrapped: 13 does nothing here, whereas stepping past month
    // 12 rolls into the next year through shifted().
    if (month < 1 || month > 12) return;
    showMonth({year, month});
}

void CalendarModel::selectDay(int day) {
    if (day < 1 || day > grid_.days) return;
    selected_ = grid_.dateOf(day);
    refresh();
}

int CalendarModel::selectedDay() const {
    // Day numbers start at 1, hence the + 1: a first day of 1 March and a selection of 5 March are
    // 4 days apart, giving 5. A selection outside the grid gives 0, which matches no cell.
    const qint64 n = grid_.firstDay.daysTo(selected_) + 1;
    return n >= 1 && n <= grid_.days ? int(n) : 0;
}

QString CalendarModel::monthLabel() const {
    return Formats::faDigitsIfFa(Formats::monthName(grid_.shown.month, grid_.jalali) + QLatin1Char(' ') +
                                 QString::number(grid_.shown.year));
}

QStringList CalendarModel::taskUuids() const {
    QStringList out;
    for (const QVariant& v : events_) {
        const QVariantMap row = v.toMap();
        if (row.value(QStringLiteral("kind")).toInt() == TaskEvent) out << row.value(QStringLiteral("uuid")).toString();
    }
    return out;
}

QVariantList CalendarModel::dueRows() const {
    QVariantList out;
    // The complement of taskUuids(): together they cover each event once, both keeping the order
    // of the events list.
    for (const QVariant& v : events_)
        if (v.toMap().value(QStringLiteral("kind")).toInt() != TaskEvent) out << v;
    return out;
}

QString CalendarModel::selectedTitle() const { return Formats::date(selected_); }

// CalendarSources stores only references, so the item lists are held in locals that last until the
// function returns. Keep them in scope for as long as s is used.
void CalendarModel::refresh() {
    const auto tasks = repos_.tasks().items();
    const auto projects = repos_.projects().items();
    const auto milestones = repos_.milestones().items();
    const auto invoices = repos_.invoices().items();
    const auto entries = repos_.timeEntries().items();
    const CalendarSources s{tasks->items(), projects->items(), milestones->items(), invoices->items(),
                            entries->items()};

    const QDate today = Clock::now().date();
    const QHash<int, int> dotted = CalendarRules::eventCounts(grid_, s);
    const QHash<int, qint64> worked = CalendarRules::workedByDay(grid_, s.entries);
    // The tint is relative to the busiest day of the shown month. With a maximum of 7200 seconds,
    // a day of 3600 gets 3600 × 0.75 ÷ 7200 + 0.25 = 0.625, and the busiest day gets 1. A day
    // missing from the map counts as 0 and stays untinted.
    qint64 max = 0;
    for (qint64 v : worked) max = std::max(max, v);
    const int selectedNumber = selectedDay();

    cells_.clear();
    for (int day = 1; day <= grid_.days; ++day) {
        const QDate date = grid_.dateOf(day);
        const double intensity = CalendarRules::intensity(worked.value(day), max);
        QStringList value;
        if (dotted.contains(day)) {
            value << tr_(QStringLiteral("calendar.deadlines_count"),
                         {{QStringLiteral("count"), Formats::number(dotted.value(day))}});
        }
        if (intensity > 0) value << tr_(QStringLiteral("calendar.worked"));
        // Days off are marked only in the Jalali grid; a Gregorian month shows none, Fridays
        // included.
        const bool dayOff = grid_.jalali && DaysOff::isDayOff(date);
        if (dayOff) value << tr_(QStringLiteral("calendar.day_off"));  // the red number, for screen readers
        cells_.append(QVariantMap{
            {QStringLiteral("day"), day},
            {QStringLiteral("label"), Formats::faDigitsIfFa(QString::number(day))},
            {QStringLiteral("dot"), dotted.contains(day)},
            {QStringLiteral("tint"), intensity > 0 ? CalendarRules::tintOpacity(intensity) : 0.0},
            {QStringLiteral("today"), date == today},
            {QStringLiteral("selected"), day == selectedNumber},
            {QStringLiteral("dayOff"), dayOff},
            {QStringLiteral("a11yName"), Formats::date(date)},
            {QStringLiteral("a11yValue"), value.join(QStringLiteral(", "))}});
    }

    // The text stays empty when nothing was tracked, and dayEmpty() depends on that.
    const qint64 workedSelected = CalendarRules::workedOn(selected_, s.entries);
    workedText_ = workedSelected > 0 ? Formats::duration(workedSelected) : QString();

    events_.clear();
    const auto clients = repos_.clients().items();
    for (const DayEvent& e : CalendarRules::eventsOn(selected_, s)) {
        switch (e.kind) {
            case DayEvent::Task:
                // Task rows carry just the uuid, with title and caption left empty.
                events_.append(eventRow(TaskEvent, e.uuid, "check_circle", {}, {}));
                break;
            case DayEvent::ProjectDue: {
                // A project that can't be found still gets its row, with an empty title;
                // milestones below do the same and also lose their project link.
                const Project* p = projects->find(e.uuid);
                events_.append(eventRow(ProjectEvent, e.uuid, "folder", p ? p->title : QString(),
                                        tr_(QStringLiteral("projects.due_date")), e.uuid));
                break;
            }
            case DayEvent::MilestoneDue: {
                const Milestone* m = milestones->find(e.uuid);
                events_.append(eventRow(MilestoneEvent, e.uuid, "flag", m ? m->title : QString(),
                                        tr_(QStringLiteral("milestones.due")),
                                        m ? m->projectUuid : QString()));
                break;
            }
            case DayEvent::InvoiceDue: {
                const Invoice* inv = invoices->find(e.uuid);
                // Without the record there is neither number nor total to show, so the row is
                // dropped. The break leaves the switch, and the loop goes on with the next event.
                if (!inv) break;
                // The name written on the invoice wins, and one made of spaces counts as empty.
                // Next comes the linked client's name; with neither, the title is the number
                // alone.
                QString client = inv->clientName.trimmed();
                if (client.isEmpty() && inv->clientUuid)
                    if (const Client* c = clients->find(*inv->clientUuid)) client = c->name;
                QString title = tr_(QStringLiteral("finance.invoice_number")) + QLatin1Char(' ') + Formats::code(inv->number);
                if (!client.isEmpty()) title += QStringLiteral(" — ") + client;
                events_.append(eventRow(InvoiceEvent, e.uuid, "receipt_long", title,
                                        tr_(QStringLiteral("finance.due_date")) + Formats::dot() +
                                            moneyText(inv->total()),
                                        {}, e.uuid));
                break;
            }
        }
    }
    // Emitted last, so that slots reading several properties see cells, worked text and events
    // from the same pass.
    emit changed();
}
