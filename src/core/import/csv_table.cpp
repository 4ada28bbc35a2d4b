/*
 * Decodes the bytes as UTF-8, guesses the separator from the first line, then walks the text once
 * with a quoted flag as its state. Characters gather into a field, fields into a row and rows into
 * a list, whose first row becomes the header at the end.
 */
#include "import/csv_table.h"

namespace {

QChar guessSeparator(const QString& text) {
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the flag twice and so leaves it as it was.
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'\n' || c == u'\r') break;
        if (c == u',')
            ++comma;
        else if (c == u';')
            ++semicolon;
        else if (c == u'\t')
            ++tab;
    }
    // A tie with the comma goes to the comma, one between semicolon and tab to the semicolon: 2
    // semicolons, 2 tabs and 1 comma give the semicolon.
    if (semicolon > comma && semicolon >= tab) return QLatin1Char(';');
    if (tab > comma && tab > semicolon) return QLatin1Char('\t');
    return QLatin1Char(',');
}

}  // namespace

CsvTable CsvTable::parse(const QByteArray& bytes) {
    QByteArray raw = bytes;
    if (raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
    const QString text = QString::fromUtf8(raw);

    CsvTable out;
    out.separator = guessSeparator(text);
    const char16_t sep = out.separator.unicode();

    std::vector<Row> rows;
    Row row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;  // something (even "") was read for the current field
    int line = 1;
    row.line = 1;
    auto endField = [&] {
        row.fields.append(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        // A blank line is one empty field.
        if (!(row.fields.size() == 1 && row.fields.first().isEmpty()))
            rows.push_back(std::move(row));
        // A moved-from row has no promised content, so it is replaced before the next field goes
        // in.
        row = Row{};
    };

    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && s[i + 1] == u'"') {
                    field.append(QLatin1Char('"'));
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // The CR of a CRLF is not counted, since the LF after it is; row.line would drift
                // otherwise.
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && s[i + 1] == u'\n'))) ++line;
                field.append(QChar(c));
            }
            continue;
        }
        // Past the start of a field a quote is plain text, as in 5" pipe.
        if (c == u'"' && !fieldStarted && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == sep) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
            endRow();
            ++line;
            row.line = line;
        } else {
            field.append(QChar(c));
        }
    }
    if (quoted) row.unterminated = true;
    // Picks up a last row that has no line break after it.
    if (quoted || fieldStarted || !field.isEmpty() || !row.fields.isEmpty()) endRow();

    if (!rows.empty()) {
        out.header = rows.front().fields;
        for (QString& h : out.header) h = h.trimmed();
        rows.erase(rows.begin());
    }
    out.rows = std::move(rows);
    return out;
}
