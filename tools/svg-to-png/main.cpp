// Renders SVGs to PNGs with the host's QtSvg, for builds whose Qt has no QtSvg (Windows):
//   svg-to-png <in.svg> <out.png> <size>                  one square PNG (the logo)
//   svg-to-png --icons <out-dir> <size> <in.svg>...       <name>.png, <name>@2x.png, <name>@3x.png
// Qt Quick picks the @Nx file that matches the screen's device pixel ratio.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(const QString& in, const QString& out, int size) {
    QSvgRenderer svg(in);
    if (!svg.isValid() || size <= 0) {
        std::fprintf(stderr, "cannot read %s or bad size\n", qPrintable(in));
        return false;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!image.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args.at(1) == QLatin1String("--icons")) {
        const QDir out(args.at(2));
        const int size = args.at(3).toInt();
        if (!QDir().mkpath(out.path())) return 1;
        for (qsizetype i = 4; i < args.size(); ++i) {
            const QString name = QFileInfo(args.at(i)).completeBaseName();
            for (int scale = 1; scale <= 3; ++scale) {
                const QString file = scale == 1 ? name + QLatin1String(".png")
                                                : QStringLiteral("%1@%2x.png").arg(name).arg(scale);
                if (!render(args.at(i), out.filePath(file), size * scale)) return 1;
            }
        }
        return 0;
    }
    if (args.size() != 4) {
        std::fprintf(stderr,
                     "usage: svg-to-png <in.svg> <out.png> <size>\n"
                     "       svg-to-png --icons <out-dir> <size> <in.svg>...\n");
        return 2;
    }
    return render(args.at(1), args.at(2), args.at(3).toInt()) ? 0 : 1;
}
