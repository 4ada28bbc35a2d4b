// Whatever dialogs are installed, a save path naming an existing file is only handed out once
// the user agreed to replace it; a "no" goes back to the save dialog.
#include "test_support.h"
#include "utils/file_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ScriptedDialogs : public FileDialogs {
public:
    QList<std::optional<QString>> paths;  // what the save dialog answers, in turn
    QList<bool> answers;                  // what the replace question answers, in turn
    QStringList suggested;
    QStringList asked;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString name) override {
        suggested << name;
        co_return paths.isEmpty() ? std::nullopt : paths.takeFirst();
    }
    void openDocument(const QString&) override {}
    QCoro::Task<bool> confirmReplace(QString path) override {
        asked << path;
        co_return !answers.isEmpty() && answers.takeFirst();
    }
};

}  // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setFileDialogs(nullptr); }

    void replacingIsAsked_data() {
        QTest::addColumn<QStringList>("chosen");  // file names the dialog answers; "" cancels
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("result");      // "" for cancelled
        QTest::addColumn<int>("questions");
        QTest::newRow("a new file is not asked") << QStringList{"new.pdf"} << QList<bool>{} << "new.pdf" << 0;
        QTest::newRow("an existing file, replaced") << QStringList{"old.pdf"} << QList<bool>{true} << "old.pdf" << 1;
        QTest::newRow("no, then another name") << QStringList{"old.pdf", "new.pdf"} << QList<bool>{false} << "new.pdf" << 1;
        QTest::newRow("no twice, then yes") << QStringList{"old.pdf", "old.pdf", "old.pdf"} << QList<bool>{false, false, true} << "old.pdf" << 3;
        QTest::newRow("no, then cancelled") << QStringList{"old.pdf", ""} << QList<bool>{false} << "" << 1;
        QTest::newRow("cancelled") << QStringList{""} << QList<bool>{} << "" << 0;
    }
    void replacingIsAsked() {
        QFETCH(QStringList, chosen);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, result);
        QFETCH(int, questions);
        QTemporaryDir dir;
        QFile old(dir.filePath(QStringLiteral("old.pdf")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
        old.close();
        auto dialogs = std::make_shared<ScriptedDialogs>();
        for (const QString& c : chosen)
            dialogs->paths << (c.isEmpty() ? std::nullopt : std::optional(dir.filePath(c)));
        dialogs->answers = answers;
        setFileDialogs(dialogs);
        const std::optional<QString> got =
            await(fileDialogsProvider().chooseSavePath(QStringLiteral("report.pdf")));
        QCOMPARE(got.value_or(QString()), result.isEmpty() ? QString() : dir.filePath(result));
        QCOMPARE(dialogs->asked.size(), questions);
        // Back in the dialog, the name the user picked is offered again.
        QCOMPARE(dialogs->suggested.first(), QStringLiteral("report.pdf"));
        for (qsizetype i = 1; i < dialogs->suggested.size(); ++i)
            QCOMPARE(dialogs->suggested[i], QStringLiteral("old.pdf"));
    }
};

QTEST_GUILESS_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
