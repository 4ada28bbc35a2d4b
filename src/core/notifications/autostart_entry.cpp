/*
 * Turns autostart on and off by writing or removing one desktop file, whose presence is the only
 * record of the setting. The text is built in steps: program() picks the path, execLine() quotes
 * it, desktopEntry() wraps it and write() saves it. Failures are kept as text in lastError_, which
 * setEnabled() and refresh() clear before they call write(). Both then signal, so bound views read
 * the state again.
 */
#include "notifications/autostart_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcAutostart, "zelvant.autostart")

const QString AutostartEntry::kFileName = QStringLiteral("zelvant.desktop");
const QString AutostartEntry::kMinimisedFlag = QStringLiteral("--minimised");

AutostartEntry::AutostartEntry(QString programPath, QObject* parent)
    : QObject(parent), programPath_(std::move(programPath)) {}

AutostartEntry& AutostartEntry::instance() {
    // Built with an empty path, so program() looks up the running program on each call.
    static AutostartEntry entry;
    return entry;
}

bool AutostartEntry::supported() const {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID) && !defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

QString AutostartEntry::configHome() {
    // The base directory rules: an unset, empty or relative value is ignored.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    return QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
}

QString AutostartEntry::filePath() const {
    return QDir(configHome()).filePath(QStringLiteral("autostart/") + kFileName);
}

QString AutostartEntry::program() const {
    // A path given to the constructor wins over the environment and the running file.
    if (!programPath_.isEmpty()) return programPath_;
    // Inside an AppImage the running file sits in a mount that is gone after the run.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty()) return appImage;
    return QCoreApplication::applicationFilePath();
}

bool AutostartEntry::enabled() const {
    // Only existence counts here; whether the content is right is checked by refresh().
    return supported() && QFileInfo::exists(filePath());
}

QString AutostartEntry::execLine(const QString& program, const QStringList& args) {
    QStringList quoted;
    for (const QString& arg : QStringList{program} + args) {
        QString out;
        out.reserve(arg.size() + 2);
        for (const QChar ch : arg) {
            // Gives up on the whole line, not just this argument; callers take the empty result as
            // "cannot be written".
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return {};
            // Inside quotes these four are escaped with a backslash; "%" would start a field code.
            if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\') out += u'\\';
            // Doubled, so that "50%" is written as "50%%" and read back as a literal percent sign.
            if (ch == u'%') out += u'%';
            out += ch;
        }
        // The value is a string first, whose own rule reads "\\" as one backslash: every backslash
        // written above must be doubled to survive that step.
        out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
        // Quotes are added after the escaping, so they stay plain. For the path /a$b the first
        // pass gives /a\$b, the doubling /a\\$b, and the result is "/a\\$b". A single backslash in
        // a path ends up as four.
        quoted << u'"' + out + u'"';
    }
    return quoted.join(u' ');
}

QString AutostartEntry::desktopEntry(const QString& program) {
    if (program.isEmpty()) return {};
    const QString exec = execLine(program, {kMinimisedFlag});
    if (exec.isEmpty()) return {};
    // The Exec text goes in through a single arg() call, which does not scan the inserted text
    // again, so percent signs in the path are left as they are.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Zelvant\n"
               "Exec=%1\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(exec);
}

bool AutostartEntry::write() {
    const QString text = desktopEntry(program());
    const QString path = filePath();
    if (text.isEmpty()) {
        lastError_ = QStringLiteral("the program's path cannot be written into an autostart entry");
    } else if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        lastError_ = QStringLiteral("cannot create ") + QFileInfo(path).absolutePath();
    } else {
        // Written aside and renamed over: a crash leaves the old entry or the new one.
        QSaveFile file(path);
        // Any failing step leaves the target file untouched, since only commit() puts the new
        // content in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            lastError_ = file.errorString();
    }
    // Success is judged by lastError_ alone, so a caller must clear it first or an old error would
    // count as a failure of this write.
    return lastError_.isEmpty();
}

void AutostartEntry::setEnabled(bool on) {
    lastError_.clear();
    if (!supported()) {
        lastError_ = QStringLiteral("not available on this system");
    } else if (on) {
        write();
    } else {
        QFile file(filePath());
        // A file that is already gone counts as switched off, not as an error.
        if (file.exists() && !file.remove()) lastError_ = file.errorString();
    }
    if (!lastError_.isEmpty())
        qCWarning(lcAutostart).noquote() << QStringLiteral("autostart entry: ") + lastError_;
    emit enabledChanged();
}

void AutostartEntry::refresh() {
    // Keeps a start of the program from creating an entry the user has not switched on.
    if (!enabled()) return;
    QFile file(filePath());
    // An entry that cannot be opened is treated like one with different text and is written again.
    // The whole text is compared, so a change to the template also triggers a rewrite, not only a
    // new path.
    if (file.open(QIODevice::ReadOnly) &&
        QString::fromUtf8(file.readAll()) == desktopEntry(program()))
        return;
    // Closed before write() replaces the file under the same path.
    file.close();
    lastError_.clear();
    if (!write())
        qCWarning(lcAutostart).noquote() << QStringLiteral("autostart entry: ") + lastError_;
    emit enabledChanged();
}
