#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// One titled table of a CSV export.
struct CsvSection {
    QString title;
    QStringList headers;
    QList<QStringList> rows;  // cells in header order
    std::optional<QString> emptyText;
    // The same rows for spreadsheets: amounts as plain integers, dates in ISO 8601, durations in
    // minutes. Without them the display rows stand in.
    QList<QStringList> sheetRows = {};
};

enum class ExportFormat { pdf, csv, csvSheet };

// How a CSV is written: for reading (display texts, commas) or for spreadsheets (values a
// column can sum and sort, with the separator the system's spreadsheet expects).
struct CsvStyle {
    bool forSheets = false;
    QChar separator = QLatin1Char(',');
};

class CsvError : public std::runtime_error {
public:
    explicit CsvError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The CSV format shared by every export: spreadsheet programs must read Persian text and
// numbers written with Persian digits and grouping separators.
namespace CsvKit {

QString encode(const QList<CsvSection>& sections, const CsvStyle& style = {});
// One cell as written: number-like texts in plain Latin form; any other text that a spreadsheet
// would run as a formula (=, +, -, @, tab, CR first) led by a quote mark; quoted when it holds
// the separator, a quote or a line break.
QString cell(const QString& text, QChar separator = QLatin1Char(','));

// The separator for spreadsheets: ";" when the system's list separator is one, else ",".
// Without a list separator (outside Windows) the locale decides: ";" where the decimal mark is
// a comma, as those systems' list separator is.
QChar sheetSeparator(const QString& listSeparator, const QLocale& locale);
// The list separator of the user's settings; "" where the system has none.
QString systemListSeparator();
CsvStyle sheetStyle();

// Spreadsheet values.
QString sheetMoney(qint64 amount);
QString sheetDate(const QDate& date);  // "" for no date
QString sheetDate(const QDateTime& at);
QString sheetMinutes(qint64 seconds);  // whole minutes, halves away from zero

// The file's bytes: the UTF-8 byte order mark, then the text.
QByteArray bytes(const QString& text);
// Writes the file whole or not at all. Throws CsvError.
void save(const QString& text, const QString& path);

// Asks where to save (nothing when cancelled) and saves there; false when cancelled.
using ChooseSavePath = std::function<std::optional<QString>(const QString& suggestedName)>;
bool share(const QString& text, const QString& fileName, const ChooseSavePath& choose);

}  // namespace CsvKit
