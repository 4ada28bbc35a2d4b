/*
 * Asks the platform for the user's text size and turns the reply into a factor, where 1.0 is the
 * normal size. read() fetches the raw value, from the registry on Windows and from a gsettings
 * process elsewhere, and passes it through the matching parser. An unusable value becomes nullopt.
 */
#include "system_text_scale.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace SystemTextScale {

// 125 gives 1.25; a missing registry value fails the conversion and gives nullopt, as do 0 and
// negative numbers.
std::optional<double> fromWindowsPercent(const QVariant& value) {
    bool ok = false;
    const int percent = value.toInt(&ok);
    if (!ok || percent <= 0) return std::nullopt;
    return percent / 100.0;
}

std::optional<double> fromGnomeSetting(const QString& printed) {
    bool ok = false;
    const double factor = printed.trimmed().toDouble(&ok);
    if (!ok || factor <= 0) return std::nullopt;
    return factor;
}

void read(QObject* context, std::function<void(std::optional<double>)> done) {
#ifdef Q_OS_WIN
    Q_UNUSED(context)
    const QSettings accessibility(QStringLiteral(R"(HKEY_CURRENT_USER\SOFTWARE\Microsoft\Accessibility)"),
                                  QSettings::NativeFormat);
    done(fromWindowsPercent(accessibility.value(QStringLiteral("TextScaleFactor"))));
#else
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty()) return;
    auto* process = new QProcess;
    // Stopped with its owner: a destroyed QProcess must not leave the tool running.
    QObject::connect(context, &QObject::destroyed, process, [process] {
        process->disconnect();  // the owner is going: no answer any more
        process->kill();
        process->waitForFinished(200);
        delete process;
    });
    // Bound to context, so done cannot run after it is gone. A failed exit leaves done uncalled,
    // while unreadable output from a good exit calls it with nullopt.
    QObject::connect(process, &QProcess::finished, context, [process, done](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0)
            done(fromGnomeSetting(QString::fromUtf8(process->readAllStandardOutput())));
        process->deleteLater();
    });
    // A tool that fails to start never emits finished, so the process is freed here.
    QObject::connect(process, &QProcess::errorOccurred, process, &QObject::deleteLater);
    process->start(tool, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                          QStringLiteral("text-scaling-factor")});
#endif
}

}  // namespace SystemTextScale
