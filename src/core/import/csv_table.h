#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A CSV file read into rows: a UTF-8 byte order mark is dropped, lines may end in CRLF, LF or
// CR, quoted fields may hold separators, doubled quotes and line breaks. The separator (comma,
// semicolon or tab) is the one the header line uses most outside quotes.
struct CsvTable {
    struct Row {
        int line = 0;  // physical line (1-based) where the row starts
        QStringList fields;
        bool unterminated = false;  // a quote opened and never closed: the rest of the file
    };

    QStringList header;
    std::vector<Row> rows;  // without the header; blank lines skipped
    QChar separator = QLatin1Char(',');

    static CsvTable parse(const QByteArray& bytes);
};
