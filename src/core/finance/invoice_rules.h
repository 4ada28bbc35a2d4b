#pragma once

#include "models/invoice.h"
#include "models/milestone.h"
#include "models/project.h"
#include "models/time_entry.h"
#include "repos/entity_repo.h"

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

// The invoice form's rules as pure functions: numbering, the quick-add suggestions, the add-item
// and save checks, and the invoice as plain text.
namespace InvoiceRules {

// The next number in the user's own pattern: the newest invoice's number with its last run of
// digits one above the largest counter among the numbers written the same way around it, as
// wide as before (wider on overflow) and in the same digits. A year of the last ten in front of
// the counter becomes this year, counting again from 1. "<year>-0001" when no number has a
// counter (none, or digits only of a year).
QString nextNumber(const RecordList<Invoice>& invoices, int jalaliYear);

// Persian and Arabic-Indic digits as Latin ones, everything else kept.
QString latinDigits(const QString& text);

// The tax field as saved: the trimmed text as an integer, 0 when it does not parse.
qint64 taxPercentOf(const QString& text);

// Hours × rate for a number of seconds, rounded half away from zero; no overflow on the way.
qint64 hourlyValue(qint64 seconds, qint64 rate);

bool hasItemTitled(const QList<InvoiceItem>& items, const QString& title);

// The add-item sheet: an empty title or a quantity below 1 gives the error key; a quantity that
// does not parse counts as 1 and a price without digits as 0.
struct NewItem {
    QString error;
    InvoiceItem item;
};
NewItem newItem(const QString& title, const QString& qtyText, const QString& priceText);

// "" when the invoice value can be saved beside the others, else the translation key of why not.
QString validate(const Invoice& value, const RecordList<Invoice>& invoices);

enum class QuickKind { retainer, time, milestone };

// One suggestion chip: what it shows, the line it appends (quantity 1) and whether that line is
// already on the invoice.
struct QuickAdd {
    QuickKind kind;
    QString label;
    InvoiceItem item;
    bool enabled = true;
};

struct QuickAddSources {
    const RecordList<Invoice>& invoices;
    const RecordList<TimeEntry>& timeEntries;
    const RecordList<Milestone>& milestones;
};

// The suggestions for a project: the month's retainer, the billable time since the project's
// last invoice that is not voided (the invoice being edited aside), and every milestone not yet
// paid with an amount. None without a project.
std::vector<QuickAdd> quickAdds(const Project* project, const QString& editingUuid,
                                const QList<InvoiceItem>& items, const QuickAddSources& sources,
                                int jalaliMonth);

// The invoice as a message: number, date, client, lines, discount, total and its words, then
// the payee details. Tax is not written.
QString text(const Invoice& invoice, const QString& clientName,
             const QList<QPair<QString, QString>>& payeeRows);

// The amount in words in the current language, "" when it cannot be spelled.
QString amountInWords(qint64 amount);

}  // namespace InvoiceRules
