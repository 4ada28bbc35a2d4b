/*
 * Works on invoices and form text without changing any record: the functions take values and
 * return a number, an item, an error key or a message, and nothing is kept between calls.
 * Numbering takes the longest path: digitRuns finds the digits, patternOf splits a number around
 * its last run, and nextNumber picks a model, finds the largest counter of its series and writes
 * the successor in the model's digits. Quantity and tax text pass through latinDigits before they
 * are parsed. The checks return translation keys, while quickAdds and text translate on the spot,
 * so their output follows the current language.
 */
#include "finance/invoice_rules.h"

#include "utils/amount_words.h"
#include "utils/formats.h"
#include "utils/input_formatters.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace InvoiceRules {

namespace {

// 0 to 9 for a Latin, Persian or Arabic-Indic digit, -1 for any other character. These are the
// same three scripts zeroOf knows, so a digit accepted here can be written back in its own script.
int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= 0x06F0 && u <= 0x06F9) return u - 0x06F0;
    if (u >= 0x0660 && u <= 0x0669) return u - 0x0660;
    return -1;
}

// The zero of the script a digit is written in, so a number keeps its own digits.
char16_t zeroOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x06F0 && u <= 0x06F9) return 0x06F0;
    if (u >= 0x0660 && u <= 0x0669) return 0x0660;
    return u'0';
}

// A stretch of neighbouring digits, given as a position in the string it was found in; digitRuns
// makes none shorter than 1.
struct DigitRun {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Runs come in text order, and a change of script does not split one. "INV-1404/12" gives {4, 4}
// and {9, 2}.
QList<DigitRun> digitRuns(const QString& s) {
    QList<DigitRun> runs;
    for (qsizetype i = 0; i < s.size();) {
        if (digitValue(s[i]) < 0) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < s.size() && digitValue(s[j]) >= 0) ++j;
        runs.append({i, j - i});
        i = j;
    }
    return runs;
}

// Latin digits without leading zeros ("" for zero), so counters of any length compare as text.
QString plainCounter(const QString& digits) {
    QString out;
    for (QChar c : digits) {
        const int d = digitValue(c);
        // Zeros are dropped only while nothing has been written yet: "0070" gives "70".
        if (out.isEmpty() && d == 0) continue;
        out.append(QChar(u'0' + d));
    }
    return out;
}

// Numeric order without converting to a number. It holds only for plainCounter's output: without
// leading zeros the longer text is the larger number, so "99" comes before "100", and equal
// lengths compare digit by digit.
bool counterLess(const QString& a, const QString& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Adds one with a carry on the text itself, so a counter may be longer than any integer type:
// "129" becomes "130" and "" (zero) becomes "1".
QString incremented(const QString& plain) {
    QString out = plain.isEmpty() ? QStringLiteral("0") : plain;
    qsizetype i = out.size() - 1;
    for (; i >= 0; --i) {
        if (out[i] != u'9') {
            out[i] = QChar(out[i].unicode() + 1);
            return out;
        }
        out[i] = u'0';
    }
    // Reached only when every digit was a 9 and is now 0, so the number gains a place: "99"
    // becomes "100".
    return QLatin1Char('1') + out;
}

// A number split around its counter, the last run of digits: "INV-007/B" is "INV-", "007", "/B".
struct Pattern {
    QString head;
    QString counter;
    QString tail;
    // Numbers with equal keys form one series. Digits are compared as Latin ones, so the same head
    // in Persian digits still matches. The zero character keeps the parts apart: without it "A" +
    // "B" and "AB" + "" would give one key.
    QString key() const { return latinDigits(head) + QChar(0) + latinDigits(tail); }
};

// True for this year and the ten before it, so 1394 to 1404 when the year is 1404. A later year or
// a two-digit one is an ordinary number.
bool isYear(const QString& digits, int jalaliYear) {
    if (digits.size() != 4) return false;
    const int year = plainCounter(digits).toInt();
    return year >= jalaliYear - 10 && year <= jalaliYear;
}

// None for a number without digits, or whose only digits are a year ("1404-", "1404-abc"):
// nothing there counts.
std::optional<Pattern> patternOf(const QString& number, int jalaliYear) {
    const QList<DigitRun> runs = digitRuns(number);
    if (runs.isEmpty()) return std::nullopt;
    const DigitRun last = runs.last();
    const QString counter = number.mid(last.start, last.length);
    // Only a lone run is dismissed as a year. In "1404-1400" another run stands before the last
    // one, so 1400 is a counter.
    if (runs.size() == 1 && isYear(counter, jalaliYear)) return std::nullopt;
    return Pattern{number.left(last.start), counter, number.mid(last.start + last.length)};
}

// Last year's number carries on under this year: a four-digit year in the head from the ten
// years before becomes this year, in the digits it was written in.
QString thisYearsHead(const QString& head, int jalaliYear) {
    QString out = head;
    for (const DigitRun& r : digitRuns(head)) {
        const QString digits = head.mid(r.start, r.length);
        if (!isYear(digits, jalaliYear) || plainCounter(digits).toInt() == jalaliYear) continue;
        const char16_t zero = zeroOf(digits[0]);
        const QString year = QString::number(jalaliYear);
        // Four digits replace four, so the positions found in the original head stay right for the
        // runs that follow: "1403/12-" becomes "1404/12-". Reading year[0] to year[3] needs a
        // jalaliYear of four digits.
        for (qsizetype k = 0; k < 4; ++k)
            out[r.start + k] = QChar(zero + (year[k].unicode() - u'0'));
    }
    return out;
}

}  // namespace

// Two passes: the first picks the model number, the second looks for the largest counter in its
// series. For 1404, with "1403-0042" as the newest number, the result is "1404-0001", or
// "1404-0008" if a "1404-0007" with an older issue date exists.
QString nextNumber(const RecordList<Invoice>& invoices, int jalaliYear) {
    // The newest invoice whose number has a counter is the user's pattern; later in the list
    // wins a tie.
    const Invoice* newest = nullptr;
    std::optional<Pattern> model;
    for (const Invoice& i : invoices) {
        const auto p = patternOf(i.number.trimmed(), jalaliYear);
        if (!p) continue;
        if (newest && i.issueDate < newest->issueDate) continue;
        newest = &i;
        model = p;
    }
    if (!model) return QString::number(jalaliYear) + QStringLiteral("-0001");

    Pattern next = *model;
    next.head = thisYearsHead(model->head, jalaliYear);
    // Taken after the head has its new year, so last year's numbers no longer match and their
    // counters do not carry over.
    const QString key = next.key();
    QString largest;
    for (const Invoice& i : invoices) {
        const auto p = patternOf(i.number.trimmed(), jalaliYear);
        if (!p || p->key() != key) continue;
        const QString value = plainCounter(p->counter);
        // An empty largest stands for zero and stays empty when no number matches; incremented
        // then starts the series at 1.
        if (counterLess(largest, value)) largest = value;
    }
    const QString plain = incremented(largest);
    const char16_t zero = zeroOf(model->counter[0]);
    // Pads to the model's width and adds nothing once the counter has outgrown it: "0099" is
    // followed by "0100", "999" by "1000".
    QString counter(std::max<qsizetype>(0, model->counter.size() - plain.size()), QChar(zero));
    for (QChar c : plain) counter.append(QChar(zero + (c.unicode() - u'0')));
    return next.head + counter + next.tail;
}

// Replaces one character by one, so length and positions stay the same. The parsing below depends
// on it, because QString::toLongLong reads Latin digits only.
QString latinDigits(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return out;
}

// The range is not checked here: "150" comes back as 150 and validate turns it down, while "9.5"
// is no integer and gives 0.
qint64 taxPercentOf(const QString& text) {
    bool ok = false;
    const qint64 v = latinDigits(text.trimmed()).toLongLong(&ok);
    return ok ? v : 0;
}

// Multiplies magnitudes and puts the sign back last, so halves round away from zero on both sides.
// 5400 seconds at 100001 give 100001 for the whole hour and (180001800 + 1800) / 3600 = 50001 for
// the rest, together 150002 for an exact 150001.5.
qint64 hourlyValue(qint64 seconds, qint64 rate) {
    // Whole hours and the rest apart, so seconds × rate never has to fit on its own.
    // Each part saturates, so a sum beyond 64 bits stays at the end instead of wrapping.
    const bool negative = (seconds < 0) != (rate < 0);
    // Negating as unsigned also works for the smallest qint64, whose magnitude does not fit in a
    // qint64.
    const quint64 s = seconds < 0 ? quint64(0) - quint64(seconds) : quint64(seconds);
    const quint64 r = rate < 0 ? quint64(0) - quint64(rate) : quint64(rate);
    constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
    quint64 whole = 0;
    quint64 rest = 0;
    quint64 sum = 0;
    // || runs left to right, so the sum reads whole and rest only after both products are written,
    // and an overflow skips the steps after it.
    const bool over = qMulOverflow(s / 3600, r, &whole) || qMulOverflow(s % 3600, r, &rest) ||
                      qAddOverflow(whole, (rest + 1800) / 3600, &sum);
    const quint64 magnitude = over || sum > kMax ? kMax : sum;
    return negative ? -qint64(magnitude) : qint64(magnitude);
}

// Compares exactly, case and spaces included, so a line the user has renamed no longer counts as
// the suggested one.
bool hasItemTitled(const QList<InvoiceItem>& items, const QString& title) {
    return std::any_of(items.begin(), items.end(),
                       [&](const InvoiceItem& i) { return i.title == title; });
}

// When error is set, the item is filled only up to the failing step: after an empty title,
// quantity and price keep their defaults.
NewItem newItem(const QString& title, const QString& qtyText, const QString& priceText) {
    NewItem out;
    out.item.title = title.trimmed();
    if (out.item.title.isEmpty()) {
        out.error = QStringLiteral("validation.title_required");
        return out;
    }
    bool ok = false;
    const qint64 qty = latinDigits(qtyText.trimmed()).toLongLong(&ok);
    // An empty field does not parse and becomes 1, while a typed "0" parses and is refused by the
    // next check.
    out.item.qty = ok ? qty : 1;
    if (out.item.qty < 1) {
        out.error = QStringLiteral("validation.qty_invalid");
        return out;
    }
    out.item.unitPrice = MoneyInputFormatter::parse(priceText);
    if (!Money::checkedMul(out.item.qty, out.item.unitPrice))
        out.error = QStringLiteral("validation.amount_too_big");
    return out;
}

// Returns the first failure only, so the order of the checks decides which message the user sees.
QString validate(const Invoice& value, const RecordList<Invoice>& invoices) {
    if (value.number.trimmed().isEmpty() || value.items.isEmpty())
        return QStringLiteral("common.required_field");
    if (value.taxPercent < 0 || value.taxPercent > 100)
        return QStringLiteral("validation.percent_range");
    if (!value.moneyInRange()) return QStringLiteral("validation.amount_too_big");
    if (value.discount > value.subtotal()) return QStringLiteral("validation.discount_too_big");
    const QString number = value.number.trimmed();
    // The invoice's own stored copy is skipped by uuid, otherwise saving an edit would collide
    // with itself. Status is not looked at, so a voided invoice still holds its number.
    for (const Invoice& other : invoices)
        if (other.uuid != value.uuid && other.number == number)
            return QStringLiteral("validation.invoice_number_taken");
    return {};
}

// The retainer or the time chip comes first, one excluding the other through the budget type, then
// the milestones. A chip whose title is already on the invoice is still returned, with enabled
// false.
std::vector<QuickAdd> quickAdds(const Project* project, const QString& editingUuid,
                                const QList<InvoiceItem>& items, const QuickAddSources& sources,
                                int jalaliMonth) {
    std::vector<QuickAdd> out;
    if (!project) return out;
    auto add = [&](QuickKind kind, const QString& label, const QString& title, qint64 price) {
        out.push_back({kind, label, InvoiceItem{title, 1, price}, !hasItemTitled(items, title)});
    };
    if (project->budgetType == BudgetType::retainer && project->monthlyFee > 0) {
        // The title carries the month's name, so another month's retainer line does not switch
        // this chip off.
        const QString title = tr_(QStringLiteral("finance.quick_retainer_item"),
                                  {{QStringLiteral("month"), Formats::monthName(jalaliMonth)}});
        add(QuickKind::retainer, title, title, project->monthlyFee);
    }
    if (project->budgetType == BudgetType::hourly) {
        std::optional<QDateTime> lastBilled;
        for (const Invoice& i : sources.invoices) {
            // Counting the edited invoice would let its own date hide the hours it is meant to
            // bill.
            if (i.uuid == editingUuid || i.projectUuid != project->uuid ||
                i.status == InvoiceStatus::voided)
                continue;
            if (!lastBilled || i.issueDate > *lastBilled) lastBilled = i.issueDate;
        }
        qint64 seconds = 0;
        for (const TimeEntry& e : sources.timeEntries) {
            if (e.projectUuid != project->uuid || !e.billable) continue;
            // An entry is taken or left whole, by its start: one begun before the last issue date
            // is left out even if it ran past it. With no earlier invoice, all billable entries of
            // the project count.
            if (lastBilled && e.startedAt < *lastBilled) continue;
            seconds += e.durationSeconds;
        }
        if (seconds >= 1 && project->hourlyRate >= 1) {
            const QString hours = Formats::duration(seconds);
            add(QuickKind::time,
                tr_(QStringLiteral("finance.quick_time_chip"), {{QStringLiteral("hours"), hours}}),
                tr_(QStringLiteral("finance.quick_time_item"),
                    {{QStringLiteral("hours"), hours},
                     {QStringLiteral("project"), project->title}}),
                hourlyValue(seconds, project->hourlyRate));
        }
    }
    // Pointers into the caller's list, so sorting copies no records. Milestones with equal sort
    // values keep their list order.
    std::vector<const Milestone*> milestones;
    for (const Milestone& m : sources.milestones)
        if (m.projectUuid == project->uuid && m.status != MilestoneStatus::paid && m.amount >= 1)
            milestones.push_back(&m);
    std::stable_sort(milestones.begin(), milestones.end(),
                     [](const Milestone* a, const Milestone* b) { return a->sort < b->sort; });
    for (const Milestone* m : milestones) add(QuickKind::milestone, m->title, m->title, m->amount);
    return out;
}

QString amountInWords(qint64 amount) {
    return AmountWords::spell(amount, Formats::language());
}

// Collects lines and joins them at the end, so the message has no trailing newline. A part without
// content (client name, discount, words, payee rows) leaves no empty line behind.
QString text(const Invoice& invoice, const QString& clientName,
             const QList<QPair<QString, QString>>& payeeRows) {
    const QString rule = QString(10, QChar(0x2500));
    const QString toman = tr_(QStringLiteral("common.toman"));
    const QString colon = QStringLiteral(": ");
    QStringList lines;
    lines << tr_(QStringLiteral("finance.invoice_number")) + colon + Formats::code(invoice.number);
    lines << tr_(QStringLiteral("finance.issue_date")) + colon + Formats::date(invoice.issueDate);
    if (!clientName.isEmpty()) lines << tr_(QStringLiteral("clients.name")) + colon + clientName;
    lines << rule;
    for (const InvoiceItem& i : invoice.items)
        lines << i.title + QStringLiteral(" ×") + QString::number(i.qty) + QStringLiteral(" — ") +
                     Formats::money(i.lineTotal()) + QLatin1Char(' ') + toman;
    lines << rule;
    if (invoice.discount > 0)
        lines << tr_(QStringLiteral("finance.discount")) + colon + Formats::money(invoice.discount);
    const qint64 total = invoice.total();
    lines << tr_(QStringLiteral("finance.total")) + colon + Formats::money(total) +
                 QLatin1Char(' ') + toman;
    const QString words = amountInWords(total);
    if (!words.isEmpty())
        lines << tr_(QStringLiteral("finance.amount_in_words")) + colon + words + QLatin1Char(' ') +
                     toman;
    if (!payeeRows.isEmpty()) {
        lines << rule << tr_(QStringLiteral("finance.pay_to")) + QLatin1Char(':');
        // The first of each pair is a translation key; the second is written as it stands.
        for (const auto& [label, value] : payeeRows) lines << tr_(label) + colon + value;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace InvoiceRules
