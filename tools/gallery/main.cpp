// Controls gallery: every shared control, light or dark, right to left (fa) or left to right
// (en). With --shots DIR it opens each scene in turn, writes DIR/<scene>-<theme>-<lang>.png and
// exits; without it the window stays open to try the controls by hand.
#include "theme/fonts.h"
#include "theme/theme.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

// Pulls the statically linked QML plugin into the program; without this reference the linker could
// drop it and its types would not be found.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption theme(QStringLiteral("theme"), QStringLiteral("light or dark"),
                             QStringLiteral("theme"), QStringLiteral("light"));
    QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("fa, en, tr or fr"),
                            QStringLiteral("lang"), QStringLiteral("fa"));
    QCommandLineOption shots(QStringLiteral("shots"),
                             QStringLiteral("write a screenshot of each scene to DIR"),
                             QStringLiteral("dir"));
    parser.addOptions({theme, lang, shots});
    // Handles --help and unknown options itself by printing a message and ending the program.
    parser.process(app);

    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded; later calls
    // have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();
    Localization::instance().setLanguage(parser.value(lang));
    // Any value other than exactly "dark" gives the light theme, and the file names below follow
    // this flag, not the text typed.
    const bool dark = parser.value(theme) == QStringLiteral("dark");

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Must come before load, because these values are set while the root object is being created.
    engine.setInitialProperties(
        {{QStringLiteral("dark"), dark},
         {QStringLiteral("fontFamily"), Theme::fontFamily(parser.value(lang))}});
    engine.load(QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
    // A QML error leaves the list of root objects empty, so this is where a failed load ends, with
    // exit code 1.
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!parser.isSet(shots)) return app.exec();

    const QDir dir(parser.value(shots));
    if (!dir.exists() && !QDir().mkpath(dir.path())) return 2;
    const QStringList scenes = window->property("scenes").toStringList();
    const QString suffix =
        QStringLiteral("-%1-%2.png")
            .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), parser.value(lang));
    // Index of the scene to open next. At each timeout the scene before it has been on show for
    // one interval and can be grabbed.
    int next = 0;
    int failures = 0;
    QTimer step;
    step.setInterval(900);  // long enough for sheets and toasts to finish their entrance
    // With three scenes there are four timeouts: open 0, save 0 and open 1, save 1 and open 2,
    // save 2 and exit.
    QObject::connect(&step, &QTimer::timeout, &app, [&] {
        if (next > 0) {
            const QString file = dir.filePath(scenes[next - 1] + suffix);
            // A failed write does not stop the run; the other scenes are still saved and the exit
            // code becomes 3 at the end.
            if (!window->grabWindow().save(file)) ++failures;
        }
        // Checked after saving, so the last scene is written before the program exits.
        if (next == scenes.size()) {
            app.exit(failures == 0 ? 0 : 3);
            return;
        }
        QMetaObject::invokeMethod(window, "showScene", Q_ARG(QVariant, scenes[next]));
        ++next;
    });
    step.start();
    return app.exec();
}
