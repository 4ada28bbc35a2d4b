// A document with one 2,000-row, 5-column table: build time, render time, pages, file size.
#include "pdf/pdf_kit.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    constexpr int kRows = 2000;
    for (const bool rtl : {true, false}) {
        QList<QStringList> rows;
        rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            rows << QStringList{
                QString::number(r + 1),
                rtl ? QStringLiteral("طراحی صفحه شماره %1").arg(r + 1)
                    : QStringLiteral("Design of page %1").arg(r + 1),
                rtl ? QStringLiteral("در جریان") : QStringLiteral("In progress"),
                QStringLiteral("1403/02/%1").arg(1 + r % 28, 2, 10, QLatin1Char('0')),
                QStringLiteral("%1,000").arg((r + 1) * 125)};
        }
        QElapsedTimer timer;
        timer.start();
        const PdfKit kit = PdfKit::load(rtl);
        const PdfDocument doc = kit.document([&] {
            return QList<PdfBlock>{
                kit.header(QStringLiteral("Bench"), {QStringLiteral("2,000 rows")}),
                kit.table(QStringLiteral("-"),
                          {QStringLiteral("#"), QStringLiteral("Title"), QStringLiteral("Status"),
                           QStringLiteral("Date"), QStringLiteral("Amount")},
                          rows, {{0, PdfColumnWidth::fixed(40)}, {1, PdfColumnWidth::flex(3)}})};
        });
        const qint64 built = timer.elapsed();
        int pages = 0;
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            pages = doc.write(&buffer);
        }
        const qint64 total = timer.elapsed();
        std::printf("%s: build %lld ms, layout+render %lld ms, total %lld ms, %d pages, %.2f MB\n",
                    rtl ? "fa" : "en", static_cast<long long>(built),
                    static_cast<long long>(total - built), static_cast<long long>(total), pages,
                    bytes.size() / (1024.0 * 1024.0));
    }
    return 0;
}
