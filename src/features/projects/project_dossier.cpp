/*
 * Builds a project's PDF report in three steps and runs the export from the UI. `gather` copies
 * the project's records out of the repositories, `contents` turns them into finished, localized
 * strings with sums from `figures`, and `document` lays those strings out as PDF blocks. The later
 * steps read no repository, so one `Inputs` value decides every number in the report.
 * `ProjectDossier` drives the chain as a coroutine that waits for a save path, allows one export
 * at a time through `running_`, and reports the result through `finished`.
 */
#include "project_dossier.h"

#include "app_context.h"
#include "attachments/attachment_service.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "project_detail.h"
#include "project_vocabulary.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "task_vocabulary.h"
#include "ui_context.h"
#include "utils/clock.h"
#include "utils/date_ranges.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <QDebug>
#include <QJSEngine>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

#include <algorithm>

namespace Dossier {

namespace {

QString t(const char* key) { return tr_(QString::fromLatin1(key)); }

QString moneyToman(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + t("common.toman");
}

// "#,###" in the interface's digits; a negative amount keeps its sign.
QString grouped(qint64 amount) {
    // Formats the magnitude and puts the sign in front: -1500 becomes "−" followed by the
    // formatted 1500.
    return amount < 0 ? QStringLiteral("−") + Formats::money(-amount) : Formats::money(amount);
}

// A missing date and an invalid one both give the placeholder. Used where the reader expects a
// date, such as a milestone's due date.
QString dateOrDash(const std::optional<QDateTime>& d) {
    return d && d->isValid() ? Formats::date(*d) : Formats::kNone;
}

// Same test as above, but leaves the cell blank; the tasks table uses it because open or undated
// tasks are ordinary there.
QString dateOrEmpty(const std::optional<QDateTime>& d) {
    return d && d->isValid() ? Formats::date(*d) : QString();
}

// Tasks without a due date sort by creation time on the same time line: one created on the 12th
// comes after one due on the 10th.
QDateTime taskKey(const TaskItem& t) { return t.dueAt ? *t.dueAt : t.createdAt; }

}  // namespace

// Gives nullopt only when the project itself is not found. A missing client just leaves `client`
// empty, and the rest of the report copes with that.
std::optional<Inputs> gather(const QString& projectUuid, const QString& contractorName,
                             const QDate& today) {
    const auto project = projectsRepoProvider().byUuid(projectUuid);
    if (!project) return std::nullopt;
    Inputs in;
    in.project = *project;
    if (const auto c = clientsRepoProvider().byUuid(project->clientUuid)) in.client = *c;
    in.contractorName = contractorName;
    in.today = today;
    in.milestones =
        ProjectDetail::milestonesOf(projectUuid, milestonesRepoProvider().items()->items());
    // Every task is kept beside the project's own, because the time table looks titles up by uuid
    // and an entry's task need not belong to this project.
    const auto tasks = tasksRepoProvider().items();
    in.allTasks = tasks->items();
    for (const TaskItem& t : *tasks)
        if (t.projectUuid == projectUuid) in.tasks.push_back(t);
    // Stable sorts here and below keep records with equal dates in repository order, so repeated
    // exports of the same data list them alike.
    std::stable_sort(in.tasks.begin(), in.tasks.end(),
                     [](const TaskItem& a, const TaskItem& b) { return taskKey(a) < taskKey(b); });
    for (const ScopeChange& c : *scopeChangesRepoProvider().items())
        if (c.projectUuid == projectUuid) in.changes.push_back(c);
    std::stable_sort(in.changes.begin(), in.changes.end(),
                     [](const ScopeChange& a, const ScopeChange& b) { return a.createdAt < b.createdAt; });
    for (const TimeEntry& e : *timeEntriesRepoProvider().items())
        if (e.projectUuid == projectUuid) in.entries.push_back(e);
    std::stable_sort(in.entries.begin(), in.entries.end(),
                     [](const TimeEntry& a, const TimeEntry& b) { return a.startedAt < b.startedAt; });
    // The full invoice list stays in the inputs because labels of transfer payments are looked up
    // across all invoices, not just this project's.
    in.allInvoices = invoicesRepoProvider().items();
    // Must be filled before the payments are filtered, since a payment can belong to the project
    // through its invoice alone.
    QSet<QString> invoiceUuids;
    for (const Invoice& i : *in.allInvoices)
        if (i.projectUuid == projectUuid) {
            in.invoices.push_back(i);
            invoiceUuids.insert(i.uuid);
        }
    std::stable_sort(in.invoices.begin(), in.invoices.end(),
                     [](const Invoice& a, const Invoice& b) { return a.issueDate < b.issueDate; });
    // One condition covers both links, so a payment that names the project and also one of its
    // invoices is added once and not counted twice.
    for (const PaymentRecord& p : *paymentRecordsRepoProvider().items())
        if (p.projectUuid == projectUuid || (p.invoiceUuid && invoiceUuids.contains(*p.invoiceUuid)))
            in.payments.push_back(p);
    std::stable_sort(in.payments.begin(), in.payments.end(),
                     [](const PaymentRecord& a, const PaymentRecord& b) { return a.date < b.date; });
    return in;
}

// Relies on `gather` having filtered the lists already; nothing here checks the project's uuid
// again.
Figures figures(const Inputs& in) {
    Figures f;
    f.total = int(in.tasks.size());
    for (const TaskItem& t : in.tasks)
        if (t.status == TaskStatus::done) ++f.done;
    for (const TimeEntry& e : in.entries) {
        // `tracked` covers all booked time and `billable` is the part of it that can be charged:
        // 3600 s billable and 1800 s not give 5400 and 3600.
        f.tracked += e.durationSeconds;
        if (e.billable) f.billable += e.durationSeconds;
    }
    // The month is the Jalali one that holds `today`, so the monthly figures follow that calendar
    // and not the Gregorian month.
    const DateRange month = DateRanges::jalaliMonthOf(in.today);
    for (const PaymentRecord& p : in.payments) {
        Money::addTo(f.received, p.amount);
        if (DateRanges::inRange(p.date, month.start, month.end))
            Money::addTo(f.receivedThisMonth, p.amount);
    }
    // Proposed and rejected changes still appear in the scope table, but add neither money nor
    // days to the totals.
    for (const ScopeChange& c : in.changes)
        if (c.status == ScopeStatus::approved) {
            Money::addTo(f.approvedExtras, c.extraCost);
            f.approvedDays += c.extraDays;
        }
    const Project& p = in.project;
    // The hourly base is worked out from billable seconds, so this has to come after the loop over
    // the time entries.
    switch (p.budgetType) {
    case BudgetType::fixed: f.base = p.budgetAmount; break;
    case BudgetType::hourly: f.base = ProjectDetail::timeValue(f.billable, p.hourlyRate); break;
    case BudgetType::retainer: f.base = p.monthlyFee; break;
    }
    // With a base of 10,000,000 and approved extras of 1,500,000 the final total is 11,500,000.
    f.finalTotal = f.base + f.approvedExtras;
    return f;
}

// Makes every choice of wording, number format and visible row, leaving `document` almost nothing
// but the layout. Reads only `in`, so it can run without the repositories or the PDF kit.
Contents contents(const Inputs& in) {
    const Project& p = in.project;
    const Figures f = figures(in);
    const bool retainer = p.budgetType == BudgetType::retainer;
    Contents c;
    c.title = t("projects.dossier_title") + QStringLiteral(" — ") + p.title;

    const QString dot = Formats::wideDot();
    if (in.client) {
        QString line = t("reports.client") + QStringLiteral(": ") + in.client->name;
        if (!in.client->company.isEmpty()) line += QStringLiteral(" (") + in.client->company + u')';
        c.headerLines << line;
    }
    c.headerLines << t("projects.status") + QStringLiteral(": ") + ProjectWords::statusLabel(p.status) +
                         dot + t("projects.budget") + QStringLiteral(": ") +
                         ProjectWords::budgetTypeLabel(p.budgetType);
    // The start date is always printed, with the placeholder when absent, while the due date's
    // part of the line is left out entirely.
    QString dates = t("projects.start_date") + QStringLiteral(": ") + dateOrDash(p.startDate);
    if (p.dueDate) dates += dot + t("projects.due_date") + QStringLiteral(": ") + Formats::date(*p.dueDate);
    c.headerLines << dates;
    c.headerLines << t("projects.dossier_generated") + QStringLiteral(": ") + Formats::date(in.today);

    // Progress is a plain count, so a project without tasks shows 0/0 and no division is needed.
    c.cards = {{t("projects.progress"),
                Formats::faDigitsIfFa(QString::number(f.done) + u'/' + QString::number(f.total))},
               {t("reports.tracked_time"), Formats::duration(f.tracked)},
               {t("projects.received"), moneyToman(f.received)}};
    c.description = p.description.trimmed();

    c.terms << std::pair{t("projects.budget"), ProjectWords::budgetTypeLabel(p.budgetType)};
    switch (p.budgetType) {
    case BudgetType::retainer: c.terms << std::pair{t("projects.monthly_fee"), moneyToman(p.monthlyFee)}; break;
    case BudgetType::hourly: c.terms << std::pair{t("projects.hourly_rate"), moneyToman(p.hourlyRate)}; break;
    case BudgetType::fixed: c.terms << std::pair{t("projects.budget_amount"), moneyToman(p.budgetAmount)}; break;
    }
    // For an hourly project `f.base` already is the value of the billable time, so the terms and
    // the summary cannot disagree.
    if (p.budgetType == BudgetType::hourly) {
        c.terms << std::pair{t("projects.billable_time"), Formats::duration(f.billable)};
        c.terms << std::pair{t("projects.billable_value"), moneyToman(f.base)};
    }
    // Prepayment and revision terms are left out for retainers, and the extra revision fee appears
    // only when one is set.
    if (!retainer) {
        c.terms << std::pair{t("projects.prepayment"),
                             Formats::faDigitsIfFa(QString::number(p.prepaymentPercent) + u'%')};
        c.terms << std::pair{t("projects.revisions_included_label"), Formats::number(p.revisionsIncluded)};
        if (p.extraRevisionFee > 0)
            c.terms << std::pair{t("projects.extra_revision_fee"), moneyToman(p.extraRevisionFee)};
    }
    // Scope gets a fallback sentence because its section is always printed; an empty description
    // drops its section instead.
    c.scope = p.scope.trimmed().isEmpty() ? t("projects.dossier_no_scope") : p.scope.trimmed();

    const auto fixed = [](double w) { return PdfColumnWidth::fixed(w); };
    const auto flex = [](double w) { return PdfColumnWidth::flex(w); };
    const QString empty = t("projects.dossier_empty");

    // In each table the width keys are column positions, so headers, widths and the cells of every
    // row must keep the same order. Adding a column means changing all three.
    Table milestones{t("projects.tab_milestones"),
                     {t("finance.item_title"), t("finance.amount"), t("projects.due_date"), t("projects.status")},
                     {},
                     {{0, flex(4)}, {1, fixed(90)}, {2, fixed(90)}, {3, fixed(75)}},
                     empty};
    for (const Milestone& m : in.milestones)
        milestones.rows << QStringList{m.title, grouped(m.amount), dateOrDash(m.dueDate),
                                       ProjectWords::milestoneStatusLabel(m.status)};

    Table changes{t("projects.tab_scope"),
                  {t("projects.dossier_change"), t("scope.extra_cost"), t("scope.extra_days"),
                   t("projects.status"), t("reports.col_date")},
                  {},
                  {{0, flex(4)}, {1, fixed(85)}, {2, fixed(45)}, {3, fixed(70)}, {4, fixed(85)}},
                  t("projects.dossier_no_changes")};
    for (const ScopeChange& s : in.changes) {
        QString title = s.title;
        // The description shares the title's cell on a new line, so the row still has five cells.
        if (!s.description.isEmpty()) title += u'\n' + s.description;
        changes.rows << QStringList{title, grouped(s.extraCost) + u' ' + t("common.toman"),
                                    Formats::number(s.extraDays),
                                    tr_(ProjectDetail::scopeStatusKey(s.status)),
                                    Formats::date(s.createdAt)};
    }

    // Sums this project's time per task: entries of 1800 s and 2700 s give 4500 s. Entries without
    // a task are skipped here but still count in the tracked total and get a row in the time
    // table.
    QHash<QString, qint64> perTask;
    for (const TimeEntry& e : in.entries)
        if (e.taskUuid) perTask[*e.taskUuid] += e.durationSeconds;
    Table tasks{t("projects.tab_tasks"),
                {t("tasks.name"), t("projects.status"), t("tasks.due"), t("tasks.status_done"),
                 t("reports.col_duration")},
                {},
                {{0, flex(4)}, {1, fixed(70)}, {2, fixed(85)}, {3, fixed(85)}, {4, fixed(60)}},
                empty};
    for (const TaskItem& task : in.tasks) {
        // `value` gives 0 for a task with no time and adds no entry to the hash; the cell then
        // stays blank.
        const qint64 spent = perTask.value(task.uuid);
        tasks.rows << QStringList{task.title, TaskWords::statusLabel(task.status),
                                  dateOrEmpty(task.dueAt), dateOrEmpty(task.doneAt),
                                  spent > 0 ? Formats::duration(spent) : QString()};
    }

    Table time{t("projects.tab_time"),
               {t("reports.col_date"), t("tasks.name"), t("reports.col_desc"), t("reports.col_duration")},
               {},
               {{0, fixed(80)}, {1, flex(2)}, {2, flex(3)}, {3, fixed(58)}},
               empty};
    const QString notBillable = t("projects.dossier_not_billable");
    for (const TimeEntry& e : in.entries) {
        // Null when the entry has no task or its task is not in the list; the row is kept with a
        // blank title.
        const TaskItem* task = findByUuid(in.allTasks, e.taskUuid);
        QString desc = e.note;
        // The marker stands alone when there is no note, otherwise it follows the note, so no dash
        // is left hanging.
        if (!e.billable) desc = e.note.isEmpty() ? notBillable : e.note + QStringLiteral(" — ") + notBillable;
        time.rows << QStringList{Formats::date(e.startedAt), task ? task->title : QString(), desc,
                                 Formats::duration(e.durationSeconds)};
    }

    Table files{t("tasks.attachments"),
                {t("projects.dossier_file"), t("tasks.name"), t("projects.dossier_file_size")},
                {},
                {{0, flex(4)}, {1, flex(3)}, {2, fixed(70)}},
                empty};
    for (const TaskItem& task : in.tasks)
        for (const TaskAttachment& a : task.attachments)
            files.rows << QStringList{a.name, task.title,
                                      Formats::faDigitsIfFa(AttachmentService::humanSize(a.size))};

    Table invoices{t("finance.tab_invoices"),
                   {t("finance.invoice_number"), t("finance.issue_date"), t("finance.total"),
                    t("projects.received"), t("projects.status")},
                   {},
                   {{0, flex(3)}, {1, fixed(85)}, {2, fixed(85)}, {3, fixed(85)}, {4, fixed(70)}},
                   empty};
    for (const Invoice& i : in.invoices) {
        qint64 paid = 0;
        // `in.payments` already holds payments tied only by invoice, so this sum misses none of
        // them. A payment without an invoice has an empty optional, which never equals a uuid.
        for (const PaymentRecord& pay : in.payments)
            if (pay.invoiceUuid == i.uuid) Money::addTo(paid, pay.amount);
        invoices.rows << QStringList{i.number, Formats::date(i.issueDate), grouped(i.total()),
                                     grouped(paid),
                                     Finance::invoiceStatusLabel(Finance::displayedStatus(i))};
    }

    Table payments{t("finance.payments_section"),
                   {t("reports.col_date"), t("finance.method"), t("reports.col_desc"), t("finance.amount")},
                   {},
                   {{0, fixed(90)}, {1, fixed(75)}, {2, flex(4)}, {3, fixed(95)}},
                   empty};
    for (const PaymentRecord& pay : in.payments) {
        const bool transfer = pay.isTransfer();
        QString amount = grouped(pay.amount);
        // Transfers carry an explicit sign in both directions, "+500" or "−500", while other
        // payments show only a minus. The magnitude is formatted so the sign cannot appear twice.
        if (transfer)
            amount = (pay.amount < 0 ? QStringLiteral("−") : QStringLiteral("+")) +
                     Formats::money(pay.amount < 0 ? -pay.amount : pay.amount);
        // A transfer is described by the label built from the invoices; other payments show their
        // own note.
        const QString desc = transfer && in.allInvoices ? Finance::transferLabel(*in.allInvoices, pay)
                                                        : pay.note;
        payments.rows << QStringList{Formats::date(pay.date), tr_(Finance::paymentMethodKey(pay)),
                                     desc, amount};
    }
    // This order is the order of the sections in the PDF.
    c.tables = {milestones, changes, tasks, time, files, invoices, payments};

    // Also the label of the final total's row below, so both must stay the same string. The
    // retainer summary has no such row.
    c.emphasis = t("projects.dossier_final_total");
    if (retainer) {
        // With a fee of 5,000,000, receiving 2,000,000 leaves 3,000,000 and receiving 6,000,000
        // leaves 0. A negative month's sum cannot raise the rest above the fee. The inner `max`
        // keeps the upper bound at or above zero, as `std::clamp` requires.
        const qint64 left = std::clamp(p.monthlyFee - f.receivedThisMonth, qint64(0),
                                       std::max<qint64>(p.monthlyFee, 0));
        c.summary = {{t("projects.monthly_fee"), moneyToman(p.monthlyFee)},
                     {t("projects.received_this_month"), moneyToman(f.receivedThisMonth)},
                     {t("projects.remaining_this_month"), moneyToman(left)},
                     {t("projects.received_total"), moneyToman(f.received)}};
    } else {
        c.summary << std::pair{t("projects.dossier_base_amount"), moneyToman(f.base)};
        if (f.approvedExtras > 0)
            c.summary << std::pair{t("projects.dossier_approved_extra"), moneyToman(f.approvedExtras)};
        if (f.approvedDays > 0)
            c.summary << std::pair{t("projects.dossier_approved_days"), Formats::number(f.approvedDays)};
        // A total of 11,500,000 with 4,000,000 received leaves 7,500,000; an overpaid project
        // shows 0 and not a negative rest.
        const qint64 left = f.finalTotal - f.received;
        c.summary << std::pair{c.emphasis, moneyToman(f.finalTotal)}
                  << std::pair{t("projects.received"), moneyToman(f.received)}
                  << std::pair{t("finance.remaining"), moneyToman(left < 1 ? 0 : left)};
    }
    c.parties = {{t("projects.dossier_contractor"), in.contractorName},
                 {t("projects.dossier_client"), in.client ? in.client->name : QString()}};
    c.fileName = (Formats::isFa() ? QStringLiteral("پرونده-") : QStringLiteral("project-")) +
                 PdfKit::fileNamePart(p.title, p.uuid) + QStringLiteral(".pdf");
    return c;
}

// Blocks are appended in reading order. Each table keeps its section even without rows, and its
// `emptyText` is passed along for that case.
PdfDocument document(const Contents& c, const PdfKit& kit) {
    return kit.document([&] {
        QList<PdfBlock> blocks;
        blocks << kit.header(c.title, c.headerLines) << kit.gap(14) << kit.summaryCards(c.cards);
        if (!c.description.isEmpty())
            blocks << kit.sectionTitle(t("projects.description")) << kit.paragraph(c.description);
        blocks << kit.sectionTitle(t("projects.dossier_terms")) << kit.totalsBox(c.terms);
        blocks << kit.sectionTitle(t("projects.scope")) << kit.paragraph(c.scope);
        for (const Table& table : c.tables)
            blocks << kit.sectionTitle(table.title)
                   << kit.table(table.emptyText, table.headers, table.rows, table.widths);
        blocks << kit.sectionTitle(t("projects.financial_summary"))
               << kit.totalsBox(c.summary, c.emphasis);
        blocks << kit.sectionTitle(t("projects.dossier_signoff"))
               << kit.signatures(t("reports.col_date"), t("projects.dossier_signoff_note"), c.parties,
                                 t("projects.dossier_signature"));
        return blocks;
    });
}

}  // namespace Dossier

// Keeps only a reference to the snack host, so the host must outlive this object.
ProjectDossier::ProjectDossier(SnackHost& snacks, QObject* parent)
    : QObject(parent), snacks_(snacks) {}

// Hands QML the instance the application already owns. Without C++ ownership the QML engine could
// delete an object that C++ still uses.
ProjectDossier* ProjectDossier::create(QQmlEngine*, QJSEngine*) {
    ProjectDossier* one = &ui().projectDossier();
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

void ProjectDossier::setRunning(bool on) {
    if (on == running_) return;
    running_ = on;
    emit runningChanged();
}

// The flag is set before the coroutine starts, so a second call while the save dialog is open does
// nothing. The returned task is dropped; QCoro starts it at once and it goes on by itself.
void ProjectDossier::exportDossier(QQuickItem* context, const QString& projectUuid) {
    if (running_) return;
    setRunning(true);
    run(context, projectUuid);
}

// The uuid is taken by value because a reference could dangle once the coroutine suspends.
// `context` is used only before the first `co_await`, as the item may be gone afterwards.
QCoro::Task<void> ProjectDossier::run(QQuickItem* context, QString projectUuid) {
    // The target can be destroyed while the dialog is open; the `QPointer` then turns null and the
    // later uses are skipped.
    QPointer<SnackTarget> host = snacks_.capture(context);
    if (host) {
        // Keeps the JavaScript garbage collector from deleting the target during the wait, which
        // is why it is released by hand at the end.
        QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
        host->show(tr_(QStringLiteral("reports.pdf_building")), {}, {}, 4000);
    }
    QString outcome;
    try {
        const std::optional<Dossier::Inputs> in = Dossier::gather(
            projectUuid, app().session().fullName(), Clock::now().toLocalTime().date());
        // Joins the common failure path: the catch below logs it and the user sees the failure
        // message.
        if (!in) throw std::runtime_error("project not found");
        const Dossier::Contents contents = Dossier::contents(*in);
        const PdfKit kit = PdfKit::load(Formats::isFa(), Formats::language());
        const PdfDocument document = Dossier::document(contents, kit);
        // The report is laid out before the user is asked for a path, so a missing project fails
        // without a dialog, and edits made during the wait do not reach `contents`.
        const std::optional<QString> path =
            co_await fileDialogsProvider().chooseSavePath(contents.fileName);
        // The path hook is a plain function and cannot wait, so it returns the answer already
        // given; a dismissed dialog passes on nullopt.
        const PdfShareHooks hooks{[path](const QString&) { return path; },
                                  [](const QString& saved) { fileDialogsProvider().openDocument(saved); }};
        outcome = PdfKit::share(document, contents.fileName, hooks) ? QStringLiteral("saved")
                                                                     : QStringLiteral("cancelled");
    } catch (const std::exception& e) {
        qDebug().noquote() << "project dossier export failed: " + QString::fromUtf8(e.what());
        outcome = QStringLiteral("failed");
    } catch (...) {
        // Catches whatever is not a `std::exception` too; otherwise `running_` would stay true and
        // block further exports.
        qDebug().noquote() << "project dossier export failed: unknown error";
        outcome = QStringLiteral("failed");
    }
    // Only a failure gets a message here; saving and cancelling are told apart through `finished`.
    if (host && outcome == QLatin1String("failed"))
        host->show(tr_(QStringLiteral("reports.pdf_failed")), {}, {}, 4000);
    if (host) host->deleteLater();
    // Cleared before the signal, so a handler of `finished` can start the next export straight
    // away.
    setRunning(false);
    emit finished(outcome);
}
