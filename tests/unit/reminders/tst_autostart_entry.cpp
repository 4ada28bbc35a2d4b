/*
 * Checks how AutostartEntry writes, removes and refreshes an XDG autostart file, and how it
 * reports a failure. Most tests are data driven: a slot ending in _data fills a table and Qt Test
 * runs the slot of the same name once per row. The file tests point XDG_CONFIG_HOME, and where
 * needed HOME, at a temporary folder before they build an entry, and cleanup() puts the
 * environment back after each row. readExec() is the shared decoder that turns a written Exec
 * value back into arguments, so quoting is checked by round trip as well as by exact text.
 */
#include "notifications/autostart_entry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads an Exec value back the way a desktop reads it: the string escapes first, then the
// quoting of arguments, then the field codes. Independent of how the entry was written.
QStringList readExec(const QString& value) {
    // This pass must finish before quotes are looked at, because the two layers both use
    // backslashes. The file text \\$HOME becomes \$HOME here and $HOME in the next pass. An escape
    // not listed keeps its backslash, so the quoting pass still sees it.
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            if (next == u's')
                text += u' ';
            else if (next == u'n')
                text += u'\n';
            else if (next == u't')
                text += u'\t';
            else if (next == u'r')
                text += u'\r';
            else if (next == u'\\')
                text += u'\\';
            else
                text += QString(u'\\') + next;
        } else {
            text += value[i];
        }
    }
    QStringList args;
    QString arg;
    // any records that an argument has begun, which an empty arg cannot tell: a quoted "" yields
    // one empty argument, while a run of spaces yields none.
    bool inQuotes = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (inQuotes) {
            if (ch == u'"') {
                inQuotes = false;
            } else if (ch == u'\\' && i + 1 < text.size() &&
                       QStringLiteral("\"`$\\").contains(text[i + 1])) {
                arg += text[++i];
            } else {
                arg += ch;
            }
        } else if (ch == u'"') {
            inQuotes = any = true;
        } else if (ch == u' ') {
            if (any) args << arg;
            arg.clear();
            any = false;
        } else {
            arg += ch;
            any = true;
        }
    }
    if (any) args << arg;
    // Runs after splitting, on finished arguments: 100%%f becomes 100%f.
    for (QString& a : args) a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

}  // namespace

class TestAutostartEntry : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QByteArray savedHome_, savedXdg_;
    bool hadXdg_ = false;

private slots:
    // A skip here makes Qt Test pass over all the test functions, so none of them needs its own
    // platform check.
    void initTestCase() {
        // The entry is an XDG autostart file; where there is none (Windows) nothing is checked.
        if (!AutostartEntry::instance().supported()) QSKIP("no XDG autostart on this system");
        savedHome_ = qgetenv("HOME");
        // qgetenv() gives an empty value both for an unset and for an empty variable, so this flag
        // is what lets cleanup() restore the right one of the two.
        hadXdg_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        savedXdg_ = qgetenv("XDG_CONFIG_HOME");
    }
    // Qt Test calls this after every row, also one that stopped at a failed check, so a changed
    // environment never reaches the next row.
    void cleanup() {
        qputenv("HOME", savedHome_);
        if (hadXdg_)
            qputenv("XDG_CONFIG_HOME", savedXdg_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // Every path survives the trip through the entry's Exec line unchanged.
    void execLine_data() {
        // An empty written column marks a path that must be refused.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "/usr/bin/zelvant"
                               << "\"/usr/bin/zelvant\" \"--minimised\"";
        QTest::newRow("spaces") << "/home/sara/My Apps/Zelvant.AppImage"
                                << "\"/home/sara/My Apps/Zelvant.AppImage\" \"--minimised\"";
        QTest::newRow("persian")
            << "/home/سارا/برنامه‌ها/zelvant"
            << "\"/home/سارا/برنامه‌ها/zelvant\" \"--minimised\"";
        // A dollar in the path takes two backslashes in the file: one from argument quoting,
        // doubled by string escaping. A backslash in the path ends up as four for the same reason.
        QTest::newRow("dollar and backquote")
            << "/opt/$HOME/`id`/z"
            << "\"/opt/\\\\$HOME/\\\\`id\\\\`/z\" \"--minimised\"";
        QTest::newRow("double quote") << "/opt/a\"b/z"
                                      << "\"/opt/a\\\\\"b/z\" \"--minimised\"";
        QTest::newRow("backslash") << "/opt/a\\b/z"
                                   << "\"/opt/a\\\\\\\\b/z\" \"--minimised\"";
        QTest::newRow("percent") << "/opt/100%f/z"
                                 << "\"/opt/100%%f/z\" \"--minimised\"";
        QTest::newRow("single quote and semicolon") << "/opt/it's;rm/z"
                                                    << "\"/opt/it's;rm/z\" \"--minimised\"";
        // Written as it stands, the line break would end the Exec line and let the rest of the
        // path become a key of its own.
        QTest::newRow("line break refused") << "/opt/a\nExec=evil"
                                            << "";
        QTest::newRow("tab refused") << "/opt/a\tb"
                                     << "";
    }
    void execLine() {
        QFETCH(QString, program);
        QFETCH(QString, written);
        const QString exec = AutostartEntry::execLine(program, {AutostartEntry::kMinimisedFlag});
        QCOMPARE(exec, written);
        // Refused rows have no line to decode.
        if (!written.isEmpty())
            QCOMPARE(readExec(exec), (QStringList{program, QStringLiteral("--minimised")}));
        // The whole entry must be empty exactly when its Exec line is, so a refused path never
        // gives a file without a usable command.
        QCOMPARE(AutostartEntry::desktopEntry(program).isEmpty(), written.isEmpty());
    }

    // Turning it on and off, again and again, wherever the configuration folder is.
    void switching_data() {
        QTest::addColumn<QString>("xdg");  // "unset", "" , a relative or an absolute value
        QTest::addColumn<QList<bool>>("steps");
        QTest::addColumn<QString>("expectedAt");  // below the temporary folder
        QTest::addColumn<bool>("on");
        const QString inXdg = QStringLiteral("xdg/autostart/zelvant.desktop");
        const QString inHome = QStringLiteral("home/.config/autostart/zelvant.desktop");
        QTest::newRow("enable") << "abs" << QList<bool>{true} << inXdg << true;
        QTest::newRow("enable then disable") << "abs" << QList<bool>{true, false} << inXdg << false;
        QTest::newRow("enable twice") << "abs" << QList<bool>{true, true} << inXdg << true;
        QTest::newRow("disable twice")
            << "abs" << QList<bool>{true, false, false} << inXdg << false;
        QTest::newRow("disable when never on") << "abs" << QList<bool>{false} << inXdg << false;
        QTest::newRow("XDG_CONFIG_HOME unset") << "unset" << QList<bool>{true} << inHome << true;
        QTest::newRow("XDG_CONFIG_HOME empty") << "" << QList<bool>{true} << inHome << true;
        // A relative value is expected to be ignored just like an empty one, falling back to
        // .config under HOME.
        QTest::newRow("XDG_CONFIG_HOME relative")
            << "relative/cfg" << QList<bool>{true} << inHome << true;
    }
    void switching() {
        QFETCH(QString, xdg);
        QFETCH(QList<bool>, steps);
        QFETCH(QString, expectedAt);
        QFETCH(bool, on);
        QTemporaryDir root;
        // Neither home nor xdg exists below the temporary folder yet, so enabling has to create
        // the whole path.
        qputenv("HOME", QDir(root.path()).filePath(QStringLiteral("home")).toUtf8());
        // "unset" and "abs" are markers handled here; other values go into the variable as they
        // are.
        if (xdg == QStringLiteral("unset"))
            qunsetenv("XDG_CONFIG_HOME");
        else if (xdg == QStringLiteral("abs"))
            qputenv("XDG_CONFIG_HOME", QDir(root.path()).filePath(QStringLiteral("xdg")).toUtf8());
        else
            qputenv("XDG_CONFIG_HOME", xdg.toUtf8());

        // The space and the dollar carry both kinds of quoting through to the file on disk.
        const QString program = QStringLiteral("/opt/My Apps/zelvant $1");
        AutostartEntry entry(program);
        QVERIFY(entry.supported());
        QSignalSpy changed(&entry, &AutostartEntry::enabledChanged);
        for (bool step : steps) {
            entry.setEnabled(step);
            QVERIFY2(entry.lastError().isEmpty(), qPrintable(entry.lastError()));
            QCOMPARE(entry.enabled(), step);
        }
        // One signal is expected per setEnabled() call, even if the state stays the same: true,
        // false, false gives three.
        QCOMPARE(changed.size(), steps.size());
        const QString path = QDir(root.path()).filePath(expectedAt);
        QCOMPARE(entry.filePath(), path);
        QCOMPARE(QFile::exists(path), on);
        // Nothing else is left beside it (the write goes through a file renamed into place).
        const QStringList left = QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, on ? QStringList{QStringLiteral("zelvant.desktop")} : QStringList{});
        if (on) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            QCOMPARE(text, AutostartEntry::desktopEntry(program));
            // The leading newline ties the match to a key at the start of a line; the second
            // section() cuts the value at its line end.
            const QString exec = text.section(QStringLiteral("\nExec="), 1).section(u'\n', 0, 0);
            QCOMPARE(readExec(exec), (QStringList{program, QStringLiteral("--minimised")}));
            QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
        }
    }

    // At start an entry that is on follows the program file; one that is off stays off.
    void refreshFollowsTheProgram_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("startedFrom");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("off stays off") << false << "/opt/moved/zelvant" << false;
        QTest::newRow("same program untouched") << true << "/opt/zelvant" << false;
        QTest::newRow("moved program rewritten")
            << true << "/home/sara/Apps/Zelvant.AppImage" << true;
    }
    void refreshFollowsTheProgram() {
        QFETCH(bool, on);
        QFETCH(QString, startedFrom);
        QFETCH(bool, rewritten);
        QTemporaryDir root;
        qputenv("XDG_CONFIG_HOME", root.path().toUtf8());
        AutostartEntry first(QStringLiteral("/opt/zelvant"));
        first.setEnabled(on);
        const QString path = first.filePath();
        // An older stamp than any rewrite can have.
        if (on) {
            // setFileTime() needs an open file, and ReadWrite opens it without truncating what was
            // just written.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000),
                                  QFileDevice::FileModificationTime));
        }
        // A second object stands for the next start of the program. It finds the same file because
        // the path comes from the environment, not from the program.
        AutostartEntry later(startedFrom);
        later.refresh();
        QVERIFY(later.lastError().isEmpty());
        QCOMPARE(later.enabled(), on);
        if (!on) return;
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(
            QString::fromUtf8(f.readAll()),
            AutostartEntry::desktopEntry(rewritten ? startedFrom : QStringLiteral("/opt/zelvant")));
        // The text alone cannot show that a file was left untouched, since rewriting it for the
        // same program would give the same bytes; the old stamp surviving does.
        QCOMPARE(QFileInfo(path).lastModified() != QDateTime::fromSecsSinceEpoch(1000000000),
                 rewritten);
    }

    // A failure leaves the switch showing what is on disk and says why.
    void failureIsReported_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("blockFolder");
        QTest::newRow("folder cannot be made") << "/usr/bin/zelvant" << true;
        QTest::newRow("path no entry can carry") << "/opt/a\nb" << false;
    }
    void failureIsReported() {
        QFETCH(QString, program);
        QFETCH(bool, blockFolder);
        QTemporaryDir root;
        qputenv("XDG_CONFIG_HOME", root.path().toUtf8());
        if (blockFolder) {
            // A plain file takes the name the folder needs, so creating the folder fails.
            QFile blocker(QDir(root.path()).filePath(QStringLiteral("autostart")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        AutostartEntry entry(program);
        QSignalSpy changed(&entry, &AutostartEntry::enabledChanged);
        // Has to be set before setEnabled(); the test also fails if no matching warning arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^autostart entry: .+")));
        entry.setEnabled(true);
        QVERIFY(!entry.enabled());
        QVERIFY(!entry.lastError().isEmpty());
        // The signal is expected on failure too, so that a listener reads enabled() again and
        // drops the state it asked for.
        QCOMPARE(changed.size(), 1);
    }
};

// Runs on a core application without a GUI, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "tst_autostart_entry.moc"
