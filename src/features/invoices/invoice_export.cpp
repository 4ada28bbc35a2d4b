/*
 * Turns invoices into table cells, PDF documents and CSV sections, and runs the saving of a PDF.
 * Cell builders come in pairs, display text and spreadsheet values. A single invoice goes from a
 * Sheet through invoiceDocument, while a list is first gathered by listContents, so that
 * listDocument and listCsv print the same figures. sharePdf takes a function that builds such a
 * document, runs it with the kit for the current language, and only then asks for a path. Nothing
 * is kept between calls, and texts are fixed in the language current when they are built.
 */
#include "invoice_export.h"

#include "finance/finance_rules.h"
#include "finance/invoice_rules.h"
#include "finance/surplus_transfer.h"
#include "snack_host.h"
#include "ui_context.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <QDebug>
#include <QJSEngine>
#include <QPointer>

#include <algorithm>

namespace {

QString t(const char* key) {
    return tr_(QString::fromLatin1(key));
}

QString withToman(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + t("common.toman");
}

// Four titles in the order itemCells and itemSheetCells fill them. The PDF tables also set widths
// by column index, so a column moved here must move in all of those places.
QStringList itemHeaders() {
    return {t("finance.item_title"), t("finance.item_qty"), t("finance.item_price"),
            t("finance.total")};
}

// Same order as paymentCells and paymentSheetCells, for both ordinary payments and transfers.
QStringList paymentHeaders() {
    return {t("reports.col_date"), t("finance.method"), t("reports.col_desc"), t("finance.amount")};
}

// Words under the figures, when the amount can be spelled.
QString wordsLine(qint64 amount) {
    // Empty words give an empty line, which invoiceDocument then leaves out instead of printing
    // the label with nothing after it.
    const QString words = InvoiceRules::amountInWords(amount);
    if (words.isEmpty()) return {};
    return t("finance.amount_in_words") + QStringLiteral(": ") + words + QLatin1Char(' ') +
           t("common.toman");
}

}  // namespace

namespace InvoiceExport {

QStringList paymentCells(const PaymentRecord& p, const RecordList<Invoice>& invoices) {
    if (p.isTransfer()) {
        // The sign is taken off before formatting and put back as a character in front: −5000
        // becomes "−" plus the text for 5000, and 5000 becomes "+" plus the same text. The
        // direction of a transfer is thus visible in both cases.
        const bool negative = p.amount < 0;
        return {Formats::date(p.date), t("finance.transfer_method"),
                Finance::transferLabel(invoices, p),
                (negative ? QStringLiteral("−") : QStringLiteral("+")) +
                    Formats::money(negative ? -p.amount : p.amount)};
    }
    // An ordinary payment gets no added sign, and its note serves as the description.
    return {Formats::date(p.date), Finance::payMethodLabel(p.method), p.note,
            Formats::money(p.amount)};
}

QStringList paymentSheetCells(const PaymentRecord& p, const RecordList<Invoice>& invoices) {
    // Here the amount keeps its own sign and gets no "+", so a transfer of −5000 reaches the sheet
    // as a number rather than as decorated text.
    if (p.isTransfer())
        return {CsvKit::sheetDate(p.date), t("finance.transfer_method"),
                Finance::transferLabel(invoices, p), CsvKit::sheetMoney(p.amount)};
    return {CsvKit::sheetDate(p.date), Finance::payMethodLabel(p.method), p.note,
            CsvKit::sheetMoney(p.amount)};
}

QStringList itemSheetCells(const InvoiceItem& i) {
    // QString::number gives plain digits whatever the interface language, unlike Formats::number
    // in itemCells.
    return {i.title, QString::number(i.qty), CsvKit::sheetMoney(i.unitPrice),
            CsvKit::sheetMoney(i.lineTotal())};
}

QStringList itemCells(const InvoiceItem& i) {
    return {i.title, Formats::number(i.qty), Formats::money(i.unitPrice),
            Formats::money(i.lineTotal())};
}

QList<std::pair<QString, QString>> totalsRows(const Invoice& v) {
    // Rows follow the order of the calculation. With neither discount nor tax the box holds just
    // the subtotal and the total.
    QList<std::pair<QString, QString>> totals;
    totals.append(std::pair{t("finance.subtotal"), withToman(v.subtotal())});
    // Signed, so the box reads as the sum it is.
    if (v.discount > 0)
        totals.append(
            std::pair{t("finance.discount"), QStringLiteral("−") + withToman(v.discount)});
    // The test is on the rate and not on the amount, so a rate above zero prints its row even when
    // the tax on a small invoice comes to 0.
    if (v.taxPercent > 0)
        totals.append(std::pair{tr_(QStringLiteral("finance.tax_line"),
                                    {{QStringLiteral("percent"), Formats::percent(v.taxPercent)}}),
                                QStringLiteral("+") + withToman(v.tax())});
    totals.append(std::pair{t("finance.total"), withToman(v.total())});
    return totals;
}

PdfDocument invoiceDocument(const Sheet& s, const RecordList<Invoice>& invoices,
                            const PdfKit& kit) {
    const Invoice& v = s.invoice;
    // The lambda captures by reference, so it relies on being run while this call is still active.
    return kit.document([&] {
        QList<PdfBlock> blocks;
        QString dates = t("finance.issue_date") + QStringLiteral(": ") + Formats::date(v.issueDate);
        // The due date is optional and shares one line with the issue date. The client and project
        // lines below are likewise left out when their names are empty.
        if (v.dueDate)
            dates += Formats::wideDot() + t("finance.due_date") + QStringLiteral(": ") +
                     Formats::date(*v.dueDate);
        QStringList lines{dates};
        if (!s.clientName.isEmpty())
            lines << t("reports.client") + QStringLiteral(": ") + s.clientName;
        if (!s.projectTitle.isEmpty())
            lines << t("reports.project") + QStringLiteral(": ") + s.projectTitle;
        lines << t("projects.status") + QStringLiteral(": ") +
                     Finance::invoiceStatusLabel(v.status);
        blocks << kit.header(t("finance.invoice_number") + QLatin1Char(' ') + v.number, lines)
               << kit.gap(10);

        blocks << kit.sectionTitle(t("finance.items"));
        QList<QStringList> items;
        for (const InvoiceItem& i : v.items) items << itemCells(i);
        // Width keys are column indexes. The three figure columns are fixed at 55, 90 and 95, and
        // the flexible title column takes the width that is left.
        blocks << kit.table(t("reports.pdf_empty"), itemHeaders(), items,
                            {{0, PdfColumnWidth::flex(4)},
                             {1, PdfColumnWidth::fixed(55)},
                             {2, PdfColumnWidth::fixed(90)},
                             {3, PdfColumnWidth::fixed(95)}});
        // Kept for the words line and the remaining amount, so both rest on the same figure as the
        // totals box.
        const qint64 total = v.total();
        blocks << kit.totalsBox(totalsRows(v), t("finance.total"));
        const QString words = wordsLine(total);
        if (!words.isEmpty()) blocks << kit.line(words, 9, PdfColors::gray, 4);

        blocks << kit.sectionTitle(t("finance.payments_section"));
        // Sorting pointers leaves the sheet's own list untouched. The sort is stable, so payments
        // with an equal date keep the order they came in.
        std::vector<const PaymentRecord*> oldestFirst;
        for (const PaymentRecord& p : s.payments) oldestFirst.push_back(&p);
        std::stable_sort(
            oldestFirst.begin(), oldestFirst.end(),
            [](const PaymentRecord* a, const PaymentRecord* b) { return a->date < b->date; });
        QList<QStringList> rows;
        // Transfers count with their sign: a payment of 800 and a transfer of −300 leave 500
        // received.
        qint64 received = 0;
        for (const PaymentRecord* p : oldestFirst) {
            rows << paymentCells(*p, invoices);
            Money::addTo(received, p->amount);
        }
        blocks << kit.table(t("finance.no_payments"), paymentHeaders(), rows,
                            {{0, PdfColumnWidth::fixed(90)},
                             {1, PdfColumnWidth::fixed(75)},
                             {2, PdfColumnWidth::flex(4)},
                             {3, PdfColumnWidth::fixed(95)}});
        // Remaining stops at zero. With a total of 1000 and 1200 received it prints 0, not −200.
        blocks << kit.totalsBox(
            {{t("projects.received"), withToman(received)},
             {t("finance.remaining"), withToman(std::max<qint64>(0, total - received))}},
            t("finance.remaining"));
        // Payee labels arrive as translation keys and are resolved here, so they follow the
        // language of the export. Without payee rows the section is left out.
        if (!s.payeeRows.isEmpty()) {
            QList<std::pair<QString, QString>> payee;
            for (const auto& [label, value] : s.payeeRows)
                payee.append(std::pair{tr_(label), value});
            blocks << kit.sectionTitle(t("finance.pay_to")) << kit.totalsBox(payee);
        }
        // Trimming is only for the test, so notes made of blanks add no section; the paragraph
        // itself gets the text as it is.
        if (!v.notes.trimmed().isEmpty())
            blocks << kit.sectionTitle(t("timer.note")) << kit.paragraph(v.notes);
        return blocks;
    });
}

QString invoiceFileName(const Invoice& invoice) {
    return PdfKit::fileNamePart(invoice.number, QStringLiteral("invoice")) + QStringLiteral(".pdf");
}

// Each pass of the loop adds one entry to rows, sheetRows and details, so the same index means the
// same invoice in all three.
ListContents listContents(const std::vector<Invoice>& listed,
                          const RecordList<PaymentRecord>& payments, const FinanceScope& scope) {
    ListContents c;
    c.title = t("finance.invoices_pdf_title");
    c.subtitle = scope.describe();
    // A base name without an extension, since the same contents serve both PDF and CSV.
    c.fileBase = Formats::isFa() ? QStringLiteral("فاکتورها") : QStringLiteral("invoices");
    c.headers = {t("finance.invoice_number"), t("reports.client"),    t("finance.issue_date"),
                 t("finance.total"),          t("projects.received"), t("finance.remaining")};
    for (const Invoice& i : listed) {
        const qint64 total = i.total();
        const qint64 received = Finance::received(payments, i.uuid);
        // Clamped per invoice before it is summed, so an overpaid invoice can't hide what another
        // still owes. Two invoices of 1000 with 1500 and 0 received give 0 + 1000 = 1000
        // remaining, although total minus received is only 500.
        const qint64 remaining = std::max<qint64>(0, total - received);
        c.total += total;
        Money::addTo(c.received, received);
        Money::addTo(c.remaining, remaining);
        // An empty name means no client to show: the display row prints Formats::kNone, the sheet
        // cell stays empty, and the caption skips it.
        const QString client = scope.clientName(i.clientUuid);
        c.rows << QStringList{i.number,
                              client.isEmpty() ? Formats::kNone : client,
                              Formats::date(i.issueDate),
                              Formats::money(total),
                              Formats::money(received),
                              Formats::money(remaining)};
        c.sheetRows << QStringList{i.number,
                                   client,
                                   CsvKit::sheetDate(i.issueDate),
                                   CsvKit::sheetMoney(total),
                                   CsvKit::sheetMoney(received),
                                   CsvKit::sheetMoney(remaining)};
        ListContents::Detail d;
        QStringList caption{i.number};
        if (!client.isEmpty()) caption << client;
        caption << Finance::invoiceStatusLabel(Finance::displayedStatus(i));
        d.caption = caption.join(Formats::wideDot());
        for (const InvoiceItem& item : i.items) {
            d.items << itemCells(item);
            d.sheetItems << itemSheetCells(item);
        }
        // The whole payment list is scanned for each invoice, so the work grows with invoices
        // times payments. Matches stay in list order; they are not sorted by date as in
        // invoiceDocument.
        for (const PaymentRecord& p : payments)
            if (p.invoiceUuid == i.uuid) {
                d.payments << paymentCells(p, scope.invoices());
                d.sheetPayments << paymentSheetCells(p, scope.invoices());
            }
        c.details << d;
    }
    return c;
}

// Prints what listContents gathered and computes no amounts of its own, as the rows already hold
// finished text.
PdfDocument listDocument(const ListContents& c, const PdfKit& kit) {
    return kit.document([&] {
        QList<PdfBlock> blocks;
        blocks << kit.header(c.title, {c.subtitle}) << kit.gap(10);
        blocks << kit.table(t("reports.pdf_empty"), c.headers, c.rows,
                            {{0, PdfColumnWidth::flex(2)},
                             {1, PdfColumnWidth::flex(2)},
                             {2, PdfColumnWidth::fixed(85)},
                             {3, PdfColumnWidth::fixed(70)},
                             {4, PdfColumnWidth::fixed(70)},
                             {5, PdfColumnWidth::fixed(70)}});
        blocks << kit.sectionTitle(t("finance.summary_section"))
               << kit.totalsBox({{t("finance.total"), withToman(c.total)},
                                 {t("projects.received"), withToman(c.received)},
                                 {t("finance.remaining"), withToman(c.remaining)}},
                                t("finance.remaining"));
        // There is one detail per listed invoice, so this skips the heading only when the list is
        // empty.
        if (!c.details.isEmpty()) {
            blocks << kit.sectionTitle(t("finance.invoice_details_section"));
            for (const ListContents::Detail& d : c.details) {
                blocks << kit.subsectionTitle(d.caption);
                blocks << kit.caption(t("finance.items_section"), 9, PdfColors::gray, 2);
                blocks << kit.table(t("reports.pdf_empty"), itemHeaders(), d.items,
                                    {{0, PdfColumnWidth::flex(4)},
                                     {1, PdfColumnWidth::fixed(45)},
                                     {2, PdfColumnWidth::fixed(80)},
                                     {3, PdfColumnWidth::fixed(80)}});
                blocks << kit.caption(t("finance.payments_section"), 9, PdfColors::gray, 4);
                blocks << kit.table(t("finance.no_payments"), paymentHeaders(), d.payments,
                                    {{0, PdfColumnWidth::fixed(80)},
                                     {1, PdfColumnWidth::fixed(75)},
                                     {2, PdfColumnWidth::flex(3)},
                                     {3, PdfColumnWidth::fixed(85)}});
            }
        }
        return blocks;
    });
}

// Yields one section for the list and two for each invoice, items and then payments: three
// invoices give seven sections. Each section carries the display rows and the spreadsheet rows
// side by side.
QList<CsvSection> listCsv(const ListContents& c) {
    QList<CsvSection> out{
        CsvSection{c.title, c.headers, c.rows, t("reports.pdf_empty"), c.sheetRows}};
    const QString dash = QStringLiteral(" — ");
    for (const ListContents::Detail& d : c.details) {
        out << CsvSection{t("finance.items_section") + dash + d.caption, itemHeaders(), d.items,
                          std::nullopt, d.sheetItems};
        out << CsvSection{t("finance.payments_section") + dash + d.caption, paymentHeaders(),
                          d.payments, std::nullopt, d.sheetPayments};
    }
    return out;
}

// The name, builder and prefix are taken by value because the coroutine uses them after it has
// been suspended, when the caller's own objects may be gone. The context item is used only before
// that point.
QCoro::Task<QString> sharePdf(QQuickItem* context, QString fileName,
                              std::function<PdfDocument(const PdfKit&)> build, QString logPrefix) {
    // Captured before the dialog, while the context item is still there. QPointer turns null if
    // the target is destroyed during the wait.
    QPointer<SnackTarget> host = ui().snackHost().capture(context);
    // Without this the QML engine could collect the object while the coroutine is suspended.
    // Ownership then lies here, which is why deleteLater has to follow at the end.
    if (host) QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    QString outcome;
    try {
        const PdfKit kit = PdfKit::load(Formats::isFa(), Formats::language());
        // Built before the dialog, so a failure shows up without the user having chosen a place
        // first.
        const PdfDocument document = build(kit);
        const std::optional<QString> path = co_await fileDialogsProvider().chooseSavePath(fileName);
        // The path hook returns a plain value and can't wait for a dialog, so it hands over the
        // path chosen above and ignores the name it is given.
        const PdfShareHooks hooks{
            [path](const QString&) { return path; },
            [](const QString& saved) { fileDialogsProvider().openDocument(saved); }};
        outcome = PdfKit::share(document, fileName, hooks) ? QStringLiteral("saved")
                                                           : QStringLiteral("cancelled");
    } catch (const std::exception& e) {
        // Both handlers turn an exception into an outcome, so the awaiting code gets "failed"
        // instead of a throw.
        qDebug().noquote() << logPrefix + QString::fromUtf8(e.what());
        outcome = QStringLiteral("failed");
    } catch (...) {
        qDebug().noquote() << logPrefix + QStringLiteral("unknown error");
        outcome = QStringLiteral("failed");
    }
    // Only a failure is announced; "saved" and "cancelled" are left to the caller.
    if (host && outcome == QLatin1String("failed"))
        host->show(t("reports.pdf_failed"), {}, {}, 4000);
    if (host) host->deleteLater();
    co_return outcome;
}

}  // namespace InvoiceExport
