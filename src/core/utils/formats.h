#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// Every number, amount, duration and date the program shows: Persian digits and Jalali dates
// when the interface language is fa, Latin digits and Gregorian dates otherwise. The language
// is the localisation service's current one.
class Formats {
public:
    Formats() = delete;

    static bool isFa();
    static QString language();

    static QString faDigits(const QString& text);
    static QString faDigitsIfFa(const QString& text);

    static QString number(qint64 n);
    static QString money(qint64 amount);  // "#,###" with the number locale's separator and digits
    static QString percent(qint64 n);

    // An invalid date stands for none and gives "—"; so does a date the Jalali calendar does
    // not cover when the language is fa.
    static QString date(const QDate& d);
    static QString date(const QDateTime& d);
    static QString shortDate(const QDate& d);
    static QString shortDate(const QDateTime& d);
    static QString monthName(int month, bool jalali = true);  // "" for a month outside 1..12

    static QString duration(qint64 seconds);
    static QString clock(qint64 seconds);
    static QString time(const QDateTime& d);

    // The number locale behind money(): the system's unless a test sets another.
    static QLocale numberLocale();
    static void setNumberLocale(std::optional<QLocale> locale);

    // The separator between the parts of a detail line. In Persian a middle dot beside Persian
    // digits reads as a zero ("۱۴ · ۱۸" looks like "۱۴۰۱۸"), so Persian takes its own comma,
    // led by a right-to-left mark so that digits after a Latin part are not pulled into it.
    static QString dot();
    // The wider separator of a document's header or caption ("   ·   "), with the same Persian
    // comma in Persian.
    static QString wideDot();
    // A line that may hold no letter at all ("×۱، ۸٬۰۰۰"), or that starts with a Latin name,
    // takes the paragraph direction of the language, not that of its first letter.
    static QString directed(const QString& line);
    // The parts of a detail line joined with dot(), directed.
    static QString join(const QStringList& parts);
    // A code such as an invoice number ("1405-005") kept in one left-to-right piece inside a
    // Persian sentence; the screen's layout would otherwise split it at the hyphen and reverse it.
    static QString code(const QString& text);

    static const QString kNone;  // "—"
};
