/*
 * Builds CSV text from titled tables and writes it to disk. encode() passes every title, header
 * and data cell through cell(), which settles digits, formula marks and quoting. share() asks for
 * a path and save() writes there; the byte order mark is added only at that point, by bytes(), not
 * in the encoded text. sheetStyle() takes the separator from the system's settings, and the sheet
 * functions make the values for spreadsheet rows.
 */
#include "export/csv_kit.h"

#include <QRegularExpression>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// An optional sign, a digit, then only digits, grouping marks and . / : % so amounts, dates and
// times match, while "-abc" goes on to the formula test.
const QRegularExpression& numberLike() {
    static const QRegularExpression re(
        QStringLiteral("^[+\\-\u2212]?[0-9\u06F0-\u06F9\u0660-\u0669][0-9\u06F0-\u06F9\u0660-"
                       "\u0669,\u066C./:%]*$"));
    return re;
}

const QString kLineEnd = QStringLiteral("\r\n");

// A first character that makes a spreadsheet read the cell as a formula (OWASP's CSV injection
// list, with the full-width forms that some spreadsheets fold onto them).
bool startsFormula(const QString& text) {
    static const QString starts = QStringLiteral("=+-@\t\r\n\uFF1D\uFF0B\uFF0D\uFF20");
    return !text.isEmpty() && starts.contains(text.front());
}

}  // namespace

QString CsvKit::cell(const QString& text, QChar separator) {
    QString out;
    // Tested before the formula check, so "-1,250" becomes -1250 and stays a number instead of
    // gaining a quote mark.
    if (numberLike().match(text).hasMatch()) {
        out.reserve(text.size());
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c >= 0x06F0 && c <= 0x06F9)
                out += QChar(char16_t(u'0' + (c - 0x06F0)));
            else if (c >= 0x0660 && c <= 0x0669)
                out += QChar(char16_t(u'0' + (c - 0x0660)));
            else if (c == u',' || c == 0x066C)
                continue;
            else if (c == 0x2212)
                out += QLatin1Char('-');
            else
                out += ch;
        }
    } else if (startsFormula(text)) {
        // Neutralised as OWASP advises: a leading quote mark, and the cell always quoted.
        out = QLatin1Char('\'') + text;
        out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + out + QLatin1Char('"');
    } else {
        out = text;
    }
    // A comma forces quotes even when the separator is ";".
    if (out.contains(QLatin1Char('"')) || out.contains(QLatin1Char(',')) ||
        out.contains(separator) || out.contains(QLatin1Char('\r')) ||
        out.contains(QLatin1Char('\n'))) {
        out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + out + QLatin1Char('"');
    }
    return out;
}

QString CsvKit::encode(const QList<CsvSection>& sections, const CsvStyle& style) {
    const QChar sep = style.separator;
    auto joined = [sep](const QStringList& cells) {
        QStringList out;
        out.reserve(cells.size());
        for (const QString& c : cells) out << cell(c, sep);
        return out.join(sep);
    };
    QString text;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const CsvSection& s = sections.at(i);
        const QList<QStringList>& rows =
            style.forSheets && !s.sheetRows.isEmpty() ? s.sheetRows : s.rows;
        // A blank line parts one section from the next.
        if (i > 0) text += kLineEnd;
        text += cell(s.title, sep) + kLineEnd;
        text += joined(s.headers) + kLineEnd;
        if (rows.isEmpty() && s.emptyText) text += cell(*s.emptyText, sep) + kLineEnd;
        for (const QStringList& row : rows) text += joined(row) + kLineEnd;
    }
    return text;
}

QChar CsvKit::sheetSeparator(const QString& listSeparator, const QLocale& locale) {
    const QString given = listSeparator.trimmed();
    // Any list separator other than ";" gives a comma, a tab for example; the locale is asked only
    // when the setting is blank.
    if (!given.isEmpty()) return given == QLatin1String(";") ? QLatin1Char(';') : QLatin1Char(',');
    return locale.decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QString CsvKit::systemListSeparator() {
#ifdef Q_OS_WIN
    wchar_t buffer[8] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, buffer, 8);
    // The count includes the terminating null, so 1 means an empty setting and 0 a failure; both
    // fall through to the empty string.
    if (n > 1) return QString::fromWCharArray(buffer, n - 1);
#endif
    return {};
}

CsvStyle CsvKit::sheetStyle() {
    return {true, sheetSeparator(systemListSeparator(), QLocale::system())};
}

QString CsvKit::sheetMoney(qint64 amount) {
    return QString::number(amount);
}

QString CsvKit::sheetDate(const QDate& date) {
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString CsvKit::sheetDate(const QDateTime& at) {
    return at.isValid() ? sheetDate(at.toLocalTime().date()) : QString();
}

QString CsvKit::sheetMinutes(qint64 seconds) {
    const qint64 whole = seconds / 60;
    const qint64 rest = seconds % 60;
    // Division truncates toward zero and the rest keeps the sign: 90 s is 1 rest 30, so 2; -90 s
    // is -1 rest -30, so -2.
    return QString::number(rest >= 30 ? whole + 1 : rest <= -30 ? whole - 1 : whole);
}

QByteArray CsvKit::bytes(const QString& text) {
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

void CsvKit::save(const QString& text, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CsvError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    const QByteArray data = bytes(text);
    // QSaveFile writes to a temporary file and puts it in place on commit(). When the write falls
    // short the commit is skipped, and a file already at the path stays as it was.
    if (file.write(data) != data.size() || !file.commit())
        throw CsvError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

bool CsvKit::share(const QString& text, const QString& fileName, const ChooseSavePath& choose) {
    if (!choose) throw CsvError(QStringLiteral("no save dialog available"));
    const std::optional<QString> path = choose(fileName);
    // An empty path counts as a cancelled dialog.
    if (!path || path->isEmpty()) return false;
    save(text, *path);
    return true;
}
