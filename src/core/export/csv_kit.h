#pragma once

#include <QList>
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
};

enum class ExportFormat { pdf, csv };

class CsvError : public std::runtime_error {
public:
    explicit CsvError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The CSV format shared by every export: spreadsheet programs must read Persian text and
// numbers written with Persian digits and grouping separators.
namespace CsvKit {

QString encode(const QList<CsvSection>& sections);
// One cell as written: number-like texts in plain Latin form; any other text that a spreadsheet
// would run as a formula (=, +, -, @, tab, CR first) led by a quote mark; quoted when needed.
QString cell(const QString& text);

// The file's bytes: the UTF-8 byte order mark, then the text.
QByteArray bytes(const QString& text);
// Writes the file whole or not at all. Throws CsvError.
void save(const QString& text, const QString& path);

// Asks where to save (nothing when cancelled) and saves there; false when cancelled.
using ChooseSavePath = std::function<std::optional<QString>(const QString& suggestedName)>;
bool share(const QString& text, const QString& fileName, const ChooseSavePath& choose);

}  // namespace CsvKit
