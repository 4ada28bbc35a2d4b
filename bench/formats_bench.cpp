// Jalali conversions both ways and search normalisation of list titles.
// Targets: under 100 ns per conversion, under 1 µs per normalised 40-character title.

#include "utils/jalali.h"
#include "utils/search.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

namespace {

// Times three conversions on data prepared before the clock starts, and uses each loop's results
// so that the work cannot be optimised away. The Jalali dates from the first loop are the input of
// the second, and the sum of Julian days coming back must equal the sum that went in. A mismatch
// ends the program with status 1, while a missed target is only printed. The figures derive from
// count and time: 1,000,000 in 50 ms is 50 ns each and 20 M/s, and exactly the target counts as
// missed.
void report(const char* what, qint64 count, qint64 ns, double targetNs) {
    const double per = double(ns) / double(count);
    std::printf("%-34s %9lld in %8.1f ms  %8.1f ns each  %6.2f M/s  (target < %.0f ns: %s)\n", what,
                static_cast<long long>(count), double(ns) / 1e6, per, 1e3 / per, targetNs,
                per < targetNs ? "met" : "MISSED");
}

// A realistic mix: Persian words with Arabic letter forms, Persian and Latin digits,
// non-joiners, grouped amounts, Latin words in mixed case.
QString randomTitle(QRandomGenerator& rng) {
    // Static, so the list is built once and not for each of the 100,000 titles.
    static const QStringList words = {
        QStringLiteral("طراحی"),   QStringLiteral("لوگو"),        QStringLiteral("كتاب"),
        QStringLiteral("علي"),     QStringLiteral("می\u200Cروم"), QStringLiteral("۱۲۳"),
        QStringLiteral("۱٬۲۵۰"),   QStringLiteral("Website"),     QStringLiteral("ACME"),
        QStringLiteral("Invoice"), QStringLiteral("1,250,000"),   QStringLiteral("خانۀ"),
        QStringLiteral("آبان"),    QStringLiteral("،"),           QStringLiteral("Logo")};
    QString title;
    while (title.size() < 40) {
        // No separator goes before the first word; after that about one in four is a double space,
        // giving the normaliser runs of spaces to deal with.
        if (!title.isEmpty())
            title += rng.bounded(4) == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
        title += words.at(int(rng.bounded(qsizetype(words.size()))));
    }
    // The last word may overshoot: 38 characters, a space and a seven-letter word make 46, cut
    // back to 40. Equal lengths keep the time per title comparable.
    title.truncate(40);
    return title;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr qint64 kDates = 1'000'000;
    constexpr int kTitles = 100'000;

    // One fixed seed serves the dates and then the titles, so changing the number of dates also
    // changes the titles.
    QRandomGenerator rng(20250321);
    const qint64 first = QDate(1900, 1, 1).toJulianDay();
    // bounded() leaves out its upper limit, so the offsets run from 0 to span - 1.
    const qint64 span = QDate(2100, 12, 31).toJulianDay() - first;
    std::vector<QDate> dates;
    dates.reserve(kDates);
    for (qint64 i = 0; i < kDates; ++i)
        dates.push_back(QDate::fromJulianDay(first + qint64(rng.bounded(span))));

    // Gregorian -> Jalali
    std::vector<Jalali::Date> jalali(kDates);
    QElapsedTimer timer;
    timer.start();
    // The vector already has its full size, so no allocation falls inside the timing.
    for (qint64 i = 0; i < kDates; ++i) jalali[size_t(i)] = Jalali::fromGregorian(dates[size_t(i)]);
    report("Gregorian -> Jalali", kDates, timer.nsecsElapsed(), 100);

    // Jalali -> Gregorian
    qint64 check = 0;
    timer.start();
    for (qint64 i = 0; i < kDates; ++i) {
        const Jalali::Date& j = jalali[size_t(i)];
        // Summing day numbers is cheap beside a conversion and leaves a value to check below.
        check += Jalali::toGregorian(j.year, j.month, j.day).toJulianDay();
    }
    report("Jalali -> Gregorian", kDates, timer.nsecsElapsed(), 100);

    qint64 expected = 0;
    for (const QDate& d : dates) expected += d.toJulianDay();
    if (check != expected) {
        std::printf("round trip mismatch\n");
        return 1;
    }

    QStringList titles;
    titles.reserve(kTitles);
    for (int i = 0; i < kTitles; ++i) titles << randomTitle(rng);
    // The total is printed, which keeps the calls alive; 4,000,000 characters go in.
    qint64 chars = 0;
    timer.start();
    for (const QString& t : titles) chars += searchNormalize(t).size();
    report("searchNormalize (40-char titles)", kTitles, timer.nsecsElapsed(), 1000);
    std::printf("(%lld characters out)\n", static_cast<long long>(chars));
    return 0;
}
