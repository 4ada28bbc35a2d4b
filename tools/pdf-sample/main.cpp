// Writes the sample documents: zelvant-pdf-sample <folder> -> sample-fa.pdf, sample-en.pdf.
#include "sample_document.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Arguments arrive in the system's local encoding, so folder names with non-ASCII letters need
    // this conversion. Without an argument the current folder is used.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // The first exception ends the run with code 1, but a Persian file already saved stays on
    // disk.
    try {
        for (const bool rtl : {true, false}) {
            const QString path = QDir(dir).filePath(rtl ? QStringLiteral("sample-fa.pdf")
                                                        : QStringLiteral("sample-en.pdf"));
            PdfSample::build(PdfKit::load(rtl)).save(path);
            std::printf("%s\n", qPrintable(path));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
