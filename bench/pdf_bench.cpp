// One 2,000-row, 5-column table in Persian and in English: time from loading the kit to the
// finished PDF bytes (best of three runs), page count and file size. One figure a line:
// "<name> <figure> <unit>". With a folder argument the two documents are saved there.
#include "pdf/pdf_kit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

// Lays out and renders the same table in two languages, three runs each, and reports the fastest
// run. The rows are made before any timing, with Persian cells converted here digit by digit, so
// that 5 becomes U+06F5. Each run loads the kit, builds the document and then asks for its bytes,
// with the clock read after the last two stages. Pages, size and the saved file come from the last
// run, not the fastest.
QString persianDigits(QString s) {
    for (int d = 0; d < 10; ++d) s.replace(QChar(char16_t(u'0' + d)), QChar(char16_t(0x06F0 + d)));
    return s;
}

// Gives each row five cells, matching the five headers in main. The first row holds 1, a title, a
// status, 1403/02/01 and 125,000; the day returns to 01 after 28 rows, so it stays valid for the
// month.
QList<QStringList> tableRows(bool fa, int count) {
    QList<QStringList> rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QStringList row{QString::number(r + 1),
                        fa ? QStringLiteral("طراحی صفحه شماره %1").arg(r + 1)
                           : QStringLiteral("Design of page %1").arg(r + 1),
                        fa ? QStringLiteral("در جریان") : QStringLiteral("In progress"),
                        QStringLiteral("1403/02/%1").arg(1 + r % 28, 2, 10, QLatin1Char('0')),
                        QStringLiteral("%1,000").arg((r + 1) * 125)};
        // Works on the finished cells, so the row number, title, date and amount all get Persian
        // digits, and the comma becomes the Arabic thousands separator U+066C.
        if (fa) {
            for (QString& cell : row)
                cell = persianDigits(cell).replace(QLatin1Char(','), QChar(0x066C));
        }
        rows << row;
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Empty without an argument, which turns saving off below.
    const QString saveTo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    constexpr int kRows = 2000;
    constexpr int kRuns = 3;
    for (const bool fa : {true, false}) {
        const QList<QStringList> rows = tableRows(fa, kRows);
        const QStringList headers =
            fa ? QStringList{QStringLiteral("ردیف"), QStringLiteral("عنوان"),
                             QStringLiteral("وضعیت"), QStringLiteral("تاریخ"),
                             QStringLiteral("مبلغ")}
               : QStringList{QStringLiteral("#"), QStringLiteral("Title"), QStringLiteral("Status"),
                             QStringLiteral("Date"), QStringLiteral("Amount")};
        // -1 means that no run has finished yet, since a real time cannot be negative.
        qint64 best = -1, bestLayout = -1;
        QByteArray bytes;
        int pages = 0;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Inside the timer, so loading is part of the total and also of the layout figure.
            const PdfKit kit = PdfKit::load(fa);
            const PdfDocument doc = kit.document([&] {
                return QList<PdfBlock>{
                    kit.header(fa ? QStringLiteral("گزارش کارها") : QStringLiteral("Task report"),
                               {fa ? QStringLiteral("۲٬۰۰۰ ردیف") : QStringLiteral("2,000 rows")}),
                    kit.table(QStringLiteral("-"), headers, rows,
                              {{0, PdfColumnWidth::fixed(40)}, {1, PdfColumnWidth::flex(3)}})};
            });
            // Splits the run: everything up to here is reported as layout, the bytes() call after
            // it as render.
            const qint64 laidOut = timer.elapsed();
            bytes = doc.bytes();
            const qint64 total = timer.elapsed();
            pages = doc.pageCount();
            // Both times are taken from the same run, so layout and render add up to the total.
            // With totals 130, 120 and 125 and layouts 80, 90 and 70, the report is 120, 90 and
            // 30; the smallest layout, 70, is not used.
            if (best < 0 || total < best) {
                best = total;
                bestLayout = laidOut;
            }
        }
        const char* lang = fa ? "fa" : "en";
        std::printf("pdf_table_%s_total %lld ms\n", lang, static_cast<long long>(best));
        std::printf("pdf_table_%s_layout %lld ms\n", lang, static_cast<long long>(bestLayout));
        std::printf("pdf_table_%s_render %lld ms\n", lang,
                    static_cast<long long>(best - bestLayout));
        std::printf("pdf_table_%s_pages %d pages\n", lang, pages);
        // Megabytes of 1,000,000 bytes.
        std::printf("pdf_table_%s_size %.3f MB\n", lang, bytes.size() / 1e6);
        if (!saveTo.isEmpty()) {
            QFile out(
                QDir(saveTo).filePath(QStringLiteral("table-%1.pdf").arg(QLatin1String(lang))));
            // The folder must already exist, as opening a file does not create it. A short write
            // counts as a failure too, and either one ends the program, so a failed Persian file
            // means the English run is not made.
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot save %s\n", qPrintable(out.fileName()));
                return 1;
            }
        }
    }
    return 0;
}
