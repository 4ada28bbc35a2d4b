// The task form's rules and its save over a real store in a temporary folder, the clock
// stood still.
#include "repos/repos.h"
#include "task_attachments.h"
#include "task_form.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Noon in the machine's local zone, as milliseconds since the epoch. The fixture's clock stands at
// this instant, so a time stamped during a test can be compared exactly, with no tolerance.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();
// The same instant as a local QDateTime, the form in which doneAt, createdAt and startedAt are
// written and compared below.
const QDateTime kNowTime = QDateTime::fromMSecsSinceEpoch(kNow);

// The number fixes both the uuid and the name, so equal numbers mean the same file and a test can
// speak of files as plain integers.
TaskAttachment file(int n) {
    return TaskAttachment{testUuid(n), QStringLiteral("f%1.pdf").arg(n), QStringLiteral("application/pdf"), 100};
}

// Reduces a list to its uuids and keeps the order, so a comparison checks which files are there
// and in what sequence, and a failure prints readable strings.
QStringList uuids(const QList<TaskAttachment>& list) {
    QStringList out;
    for (const auto& a : list) out << a.uuid;
    return out;
}

// setAttachments takes a QVariantList, so typed attachments have to pass through
// attachmentToVariant before they can be handed to the form.
QVariantList variants(const QList<TaskAttachment>& list) {
    QVariantList out;
    for (const auto& a : list) out << attachmentToVariant(a);
    return out;
}

Project project(int n, const QString& title, ProjectStatus status) {
    Project p(testUuid(n));
    p.title = title;
    p.status = status;
    return p;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row, with init and
// cleanup around each row.
class TestTaskForm : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so each starts from a new fixture. The language
    // is set again each time because noteCounter leaves it on Persian.
    void init() {
        fx_.emplace(kNow);
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    // The forms are locals of the test functions, so they are already destroyed when the fixture
    // goes.
    void cleanup() { fx_.reset(); }

    void nextOccurrenceOnSave_data();
    void nextOccurrenceOnSave();
    void doneAtKeptFromStoredTask();
    void emptyTitleSavesNothing();
    void estimateReadsWholeMinutes_data();
    void estimateReadsWholeMinutes();
    void cleanupTargets_data();
    void cleanupTargets();
    void attachmentsSeenAcrossRemovals();
    void noteCounter_data();
    void noteCounter();
    void noteLimitedTo2000();
    void checklist();
    void projectChoices();
    void presets();
    void timeTabFollowsStoredTask();
    void attachmentWords_data();
    void attachmentWords();

private:
    // Saves through the form and waits for the answer.
    static void save(TaskForm& form) {
        // The spy has to be connected before save() is called, or a signal emitted during the call
        // would be missed. QTRY_COMPARE then runs the event loop until the answer arrives or its
        // timeout passes.
        QSignalSpy saved(&form, &TaskForm::saved);
        form.save();
        QTRY_COMPARE(saved.size(), 1);
    }

    // Optional, so that the fixture can be built in init and torn down in cleanup instead of
    // living as long as the test object.
    std::optional<CoreFixture> fx_;
};

// Only a task that becomes done while it repeats brings the next one; a task already stored as
// done (saved again unchanged) brings none.
void TestTaskForm::nextOccurrenceOnSave_data() {
    // The values streamed into a row must have exactly the column's type, which is why the rows
    // spell out std::optional<TaskStatus> even where it is empty.
    QTest::addColumn<std::optional<TaskStatus>>("stored");  // none: a new task
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("tasks");
    // The count includes the saved task itself: a new weekly task saved as done leaves two in the
    // store, the finished one and its successor.
    QTest::newRow("new, done, weekly") << std::optional<TaskStatus>() << "done" << "weekly" << 2;
    QTest::newRow("new, done, no repeat") << std::optional<TaskStatus>() << "done" << "none" << 1;
    QTest::newRow("new, doing, daily") << std::optional<TaskStatus>() << "doing" << "daily" << 1;
    // The stored task repeats weekly and the form changes that to monthly in the same save. The
    // successor must carry the repeat chosen in the form, not the stored one.
    QTest::newRow("stored todo, now done, monthly")
        << std::optional<TaskStatus>(TaskStatus::todo) << "done" << "monthly" << 2;
    QTest::newRow("stored done, saved again") << std::optional<TaskStatus>(TaskStatus::done) << "done" << "weekly" << 1;
}

void TestTaskForm::nextOccurrenceOnSave() {
    QFETCH(std::optional<TaskStatus>, stored);
    QFETCH(QString, status);
    QFETCH(QString, repeat);
    QFETCH(int, tasks);
    TaskForm form;
    if (stored) {
        TaskItem t(testUuid(1));
        t.title = QStringLiteral("Weekly report");
        t.status = *stored;
        t.repeat = TaskRepeat::weekly;
        t.createdAt = kNowTime.addDays(-3);
        // A task stored as done gets a finish time one day back, so it looks like one completed
        // earlier and not like one being completed now.
        if (*stored == TaskStatus::done) t.doneAt = kNowTime.addDays(-1);
        tasksRepoProvider().save(t);
        form.setUuid(t.uuid);
    } else {
        // The spaces around the title are there on purpose: the comparison with "Weekly report"
        // further down holds only if saving trims them.
        form.setTitle(QStringLiteral("  Weekly report "));
    }
    // These edits come after setUuid, which fills the form from the stored task. They stand for
    // what the user changes once the sheet is open.
    form.setStatus(status);
    form.setRepeat(repeat);
    save(form);

    // Held in a local until the end of the function, because next below points into this list.
    const auto all = tasksRepoProvider().items();
    QCOMPARE(int(all->size()), tasks);
    const auto saved = tasksRepoProvider().byUuid(form.taskUuid());
    QVERIFY(saved);
    QCOMPARE(saved->title, QStringLiteral("Weekly report"));
    // Checked for new tasks only. The row stored as done has an earlier finish time, which must
    // not be replaced by the clock's.
    if (status == QLatin1String("done") && !stored) QCOMPARE(saved->doneAt, std::optional(kNowTime));
    if (tasks == 2) {
        const TaskItem* next = nullptr;
        // Two tasks are in the store here, so the one with another uuid than the saved task is the
        // successor.
        for (const TaskItem& t : *all)
            if (t.uuid != saved->uuid) next = &t;
        QVERIFY(next);
        QCOMPARE(next->status, TaskStatus::todo);
        QCOMPARE(next->title, saved->title);
        QCOMPARE(next->repeat, saved->repeat);
        // Compared with what the saved task itself works out, so this covers the hand-over of the
        // date. The date arithmetic has its own rows in setTaskStatusRollsRepeatingTasksForward.
        QCOMPARE(next->dueAt, saved->nextDueDate());
        QVERIFY(!next->doneAt);
    }
}

// Loads a task finished ten days ago, changes only its note and saves. The finish time must
// survive, since the status did not change; it is neither moved to the clock's now nor lost
// because the form has no field for it in this test.
void TestTaskForm::doneAtKeptFromStoredTask() {
    TaskItem t(testUuid(1));
    t.title = QStringLiteral("Done long ago");
    t.status = TaskStatus::done;
    t.doneAt = kNowTime.addDays(-10);
    tasksRepoProvider().save(t);
    TaskForm form;
    form.setUuid(t.uuid);
    form.setNote(QStringLiteral("more words"));
    save(form);
    QCOMPARE(tasksRepoProvider().byUuid(t.uuid)->doneAt, t.doneAt);

    // Reopened: done_at goes.
    TaskForm again;
    // A second form reads the task anew from the store, so the reopening starts from what the
    // first save left there.
    again.setUuid(t.uuid);
    again.setStatus(QStringLiteral("doing"));
    save(again);
    QVERIFY(!tasksRepoProvider().byUuid(t.uuid)->doneAt);
}

// A title of spaces counts as empty. The refusal comes before anything is written, so the store
// stays at zero tasks and wasSaved() stays false.
void TestTaskForm::emptyTitleSavesNothing() {
    TaskForm form;
    form.setTitle(QStringLiteral("   "));
    QSignalSpy saved(&form, &TaskForm::saved);
    // Called directly and not through the save helper, which would wait for a saved signal that
    // must not come here. The checks that follow run without the event loop, so the error has to
    // be set within the call.
    form.save();
    QCOMPARE(form.error(), QStringLiteral("validation.title_required"));
    QVERIFY(!form.busy());
    QCOMPARE(saved.size(), 0);
    QCOMPARE(tasksRepoProvider().items()->size(), 0);
    QVERIFY(!form.wasSaved());
}

void TestTaskForm::estimateReadsWholeMinutes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("minutes");
    QTest::newRow("plain") << "45" << qint64(45);
    QTest::newRow("spaces") << " 90 " << qint64(90);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
    // A fraction is not cut down to 1: text that is not a whole number counts as no estimate, just
    // like letters.
    QTest::newRow("fraction") << "1.5" << qint64(0);
    // Persian and Arabic-Indic digits are two separate Unicode ranges, even where the signs look
    // alike, so each needs its own row.
    QTest::newRow("Persian digits") << "۱۵۰" << qint64(150);
    QTest::newRow("Arabic-Indic digits") << "٤٥" << qint64(45);
}

void TestTaskForm::estimateReadsWholeMinutes() {
    QFETCH(QString, text);
    QFETCH(qint64, minutes);
    TaskForm form;
    form.setTitle(QStringLiteral("t"));
    form.setEstimateText(text);
    save(form);
    QCOMPARE(tasksRepoProvider().byUuid(form.taskUuid())->estimateMinutes, minutes);
    // Read back: below one minute the field is empty.
    TaskForm back;
    back.setUuid(form.taskUuid());
    // Zero minutes and no estimate are the same thing in the store, so "abc" is saved as 0 and
    // read back as empty text, while "۱۵۰" is saved as 150 and read back as "150".
    QCOMPARE(back.estimateText(), minutes >= 1 ? QString::number(minutes) : QString());
}

// The expected sets follow one rule. After a save, the files seen but no longer in the current
// list go; after a dismissal, the files seen that were not in the original list go.
void TestTaskForm::cleanupTargets_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QList<int>>("original");
    QTest::addColumn<QList<int>>("seen");
    QTest::addColumn<QList<int>>("current");
    QTest::addColumn<QList<int>>("deleted");
    QTest::newRow("upload, dismissed") << false << QList<int>{} << QList<int>{1} << QList<int>{1} << QList<int>{1};
    QTest::newRow("upload, saved") << true << QList<int>{} << QList<int>{1} << QList<int>{1} << QList<int>{};
    QTest::newRow("existing removed, saved") << true << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{2} << QList<int>{1};
    // The user took file 1 out but dismissed the sheet, so the stored task still refers to it.
    // Seen {1, 2} less original {1, 2} leaves nothing to delete.
    QTest::newRow("existing removed, dismissed") << false << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{2} << QList<int>{};
    // File 3 was uploaded and taken out again before the save. Seen {1, 3} less current {1} leaves
    // 3, which no task would refer to any more.
    QTest::newRow("upload removed again, saved") << true << QList<int>{1} << QList<int>{1, 3} << QList<int>{1} << QList<int>{3};
    QTest::newRow("nothing changed") << true << QList<int>{1} << QList<int>{1} << QList<int>{1} << QList<int>{};
}

void TestTaskForm::cleanupTargets() {
    QFETCH(bool, saved);
    QFETCH(QList<int>, original);
    QFETCH(QList<int>, seen);
    QFETCH(QList<int>, current);
    QFETCH(QList<int>, deleted);
    const auto files = [](const QList<int>& ns) {
        QList<TaskAttachment> out;
        for (int n : ns) out << file(n);
        return out;
    };
    // The call takes seen, current, original, while the columns are written original, seen,
    // current. All three lists have the same type, so the compiler would not notice a swap.
    QCOMPARE(uuids(TaskFormRules::cleanupTargets(saved, files(seen), files(current), files(original))),
             uuids(files(deleted)));
}

// The form remembers every file it saw: one uploaded and removed again is still cleaned up.
void TestTaskForm::attachmentsSeenAcrossRemovals() {
    TaskItem t(testUuid(1));
    t.title = QStringLiteral("With files");
    t.attachments = {file(10)};
    tasksRepoProvider().save(t);
    TaskForm form;
    form.setUuid(t.uuid);
    // Each call replaces the whole list. File 11 arrives here and is gone from the current list
    // after the next call, yet it stays among the seen files, behind file 10.
    form.setAttachments(variants({file(10), file(11)}));
    form.setAttachments(variants({file(10)}));
    // The extra parentheses keep the comma inside the braces from being read as another argument
    // of the macro.
    QCOMPARE(uuids(form.seenAttachments()), (QStringList{testUuid(10), testUuid(11)}));
    form.setAttachments({});
    save(form);
    QVERIFY(tasksRepoProvider().byUuid(t.uuid)->attachments.isEmpty());
    // After the save the current list is empty, so both seen files are due for deletion: 10, which
    // the task owned, and 11, which was never stored with it.
    QCOMPARE(uuids(TaskFormRules::cleanupTargets(form.wasSaved(), form.seenAttachments(),
                                                 form.currentAttachments(), {file(10)})),
             (QStringList{testUuid(10), testUuid(11)}));
}

void TestTaskForm::noteCounter_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("shown");
    // The counter appears at 1600 characters, which is 80 % of the limit of 2000; one character
    // fewer keeps it hidden.
    QTest::newRow("1599") << 1599 << false;
    QTest::newRow("1600") << 1600 << true;
    QTest::newRow("2000") << 2000 << true;
}

void TestTaskForm::noteCounter() {
    QFETCH(int, length);
    QFETCH(bool, shown);
    TaskForm form;
    form.setNote(QString(length, QLatin1Char('a')));
    QCOMPARE(form.noteCounterVisible(), shown);
    QCOMPARE(form.noteCounterText(), QStringLiteral("%1/2000").arg(length));
    // The language changes while the form is alive. The counter's text must follow at the next
    // call, so it cannot be kept from an earlier one; the digits become Persian too.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    QVERIFY(form.noteCounterText().endsWith(QStringLiteral("/۲۰۰۰")));
}

void TestTaskForm::noteLimitedTo2000() {
    TaskForm form;
    // The cut happens when the note is set, not at the save: of 2500 characters, 2000 are left
    // when the note is read straight back.
    form.setNote(QString(2500, QLatin1Char('b')));
    QCOMPARE(form.note().size(), 2000);
}

void TestTaskForm::checklist() {
    TaskForm form;
    QSignalSpy changed(&form, &TaskForm::changed);
    QVERIFY(!form.addChecklistItem(QStringLiteral("    ")));
    QVERIFY(!form.addChecklistItem(QString()));
    // A refused item must not announce a change, so text that is blank or null leaves the signal
    // count at zero.
    QCOMPARE(changed.size(), 0);
    QVERIFY(form.checklist().isEmpty());
    QVERIFY(form.addChecklistItem(QStringLiteral("  Buy paper ")));
    QVERIFY(form.addChecklistItem(QStringLiteral("Call Reza")));
    // Positions count from zero, so this ticks "Call Reza", the second item.
    form.setChecklistItemDone(1, true);
    QCOMPARE(form.checklistCopyText(), QStringLiteral("☐ Buy paper\n☑ Call Reza"));
    // Removing the first item moves "Call Reza" from position 1 to 0, and its tick must move with
    // it, as the stored list shows at the end.
    form.removeChecklistItem(0);
    form.removeChecklistItem(7);  // out of range: nothing
    form.setTitle(QStringLiteral("list"));
    save(form);
    const auto saved = tasksRepoProvider().byUuid(form.taskUuid());
    QCOMPARE(saved->checklist, (QList<ChecklistItem>{{QStringLiteral("Call Reza"), true}}));
}

// Open projects are offered; a finished project of the task stays chosen and is listed last; a
// deleted one is cleared.
void TestTaskForm::projectChoices() {
    projectsRepoProvider().save(project(1, QStringLiteral("Active"), ProjectStatus::active));
    projectsRepoProvider().save(project(2, QStringLiteral("Finished"), ProjectStatus::done));
    projectsRepoProvider().save(project(3, QStringLiteral("Lead"), ProjectStatus::lead));
    projectsRepoProvider().save(project(4, QStringLiteral("Canceled"), ProjectStatus::canceled));
    TaskItem t(testUuid(10));
    t.title = QStringLiteral("Old");
    t.projectUuid = testUuid(2);
    tasksRepoProvider().save(t);
    TaskItem orphan(testUuid(11));
    orphan.title = QStringLiteral("Orphan");
    // No project with this uuid is ever saved, so the task refers to one that the store does not
    // have, as after a deletion.
    orphan.projectUuid = testUuid(99);
    tasksRepoProvider().save(orphan);

    const auto labels = [](const TaskForm& f) {
        QStringList out;
        for (const QVariant& o : f.projectOptions()) out << o.toMap().value(QStringLiteral("label")).toString();
        return out;
    };
    TaskForm form;
    form.setUuid(t.uuid);
    // The canceled project is left out because this task does not belong to it. "Finished" is
    // closed as well, but it is the task's own project and so comes after the open ones.
    QCOMPARE(labels(form), (QStringList{QStringLiteral("No project"), QStringLiteral("Active"),
                                        QStringLiteral("Lead"), QStringLiteral("Finished")}));
    QCOMPARE(form.projectUuid().toString(), testUuid(2));

    TaskForm lost;
    lost.setUuid(orphan.uuid);
    QVERIFY(lost.projectUuid().isNull());
    // "No project", "Active" and "Lead": a project that cannot be found adds no entry of its own,
    // and the finished one belongs to another task.
    QCOMPARE(labels(lost).size(), 3);
    // Clearing the choice touches only the form at first; the stored task loses the dead reference
    // through this save.
    save(lost);
    QVERIFY(!tasksRepoProvider().byUuid(orphan.uuid)->projectUuid);
}

void TestTaskForm::presets() {
    projectsRepoProvider().save(project(1, QStringLiteral("A"), ProjectStatus::active));
    projectsRepoProvider().save(project(2, QStringLiteral("B"), ProjectStatus::active));
    const QDateTime due(QDate(2025, 7, 1), QTime(0, 0));
    TaskForm fresh;
    fresh.setPresetProjectUuid(testUuid(1));
    fresh.setPresetDueAt(due);
    QVERIFY(fresh.isNew());
    QCOMPARE(fresh.projectUuid().toString(), testUuid(1));
    QCOMPARE(fresh.dueAt().toDateTime(), due);
    QCOMPARE(fresh.status(), QStringLiteral("todo"));
    QCOMPARE(fresh.priority(), QStringLiteral("medium"));
    QCOMPARE(fresh.repeat(), QStringLiteral("none"));

    // The task's own values win over the presets.
    TaskItem t(testUuid(10));
    t.title = QStringLiteral("own");
    t.projectUuid = testUuid(2);
    t.dueAt = due.addDays(5);
    tasksRepoProvider().save(t);
    TaskForm own;
    own.setPresetProjectUuid(testUuid(1));
    own.setPresetDueAt(due);
    // The uuid is set last, so loading the task has to replace presets already in place: project 1
    // gives way to project 2 and 1 July to 6 July.
    own.setUuid(t.uuid);
    QCOMPARE(own.projectUuid().toString(), testUuid(2));
    QCOMPARE(own.dueAt().toDateTime(), due.addDays(5));
}

// The time tab reads the stored task: a new task shows neither card nor list; the manual
// button needs the stored project, not the one chosen in the form.
void TestTaskForm::timeTabFollowsStoredTask() {
    projectsRepoProvider().save(project(1, QStringLiteral("A"), ProjectStatus::active));
    TaskForm fresh;
    // Choosing a project in the form of a new task does not make it a stored one, so
    // storedProjectUuid() stays empty.
    fresh.setProjectUuid(testUuid(1));
    QVERIFY(!fresh.trackedCardVisible());
    QVERIFY(!fresh.entriesVisible());
    QVERIFY(fresh.storedProjectUuid().isEmpty());

    TaskItem loose(testUuid(10));
    loose.title = QStringLiteral("no project");
    tasksRepoProvider().save(loose);
    TaskForm form;
    form.setUuid(loose.uuid);
    // Being stored is not enough for the card: this task has no project, and without tracked time
    // there is nothing to show.
    QVERIFY(!form.trackedCardVisible());

    TaskItem t(testUuid(11));
    t.title = QStringLiteral("with project");
    t.projectUuid = testUuid(1);
    tasksRepoProvider().save(t);
    TaskForm withProject;
    withProject.setUuid(t.uuid);
    QVERIFY(withProject.trackedCardVisible());
    QVERIFY(!withProject.entriesVisible());
    QCOMPARE(withProject.storedProjectUuid(), testUuid(1));

    // Entries added while the sheet is open show at once, newest first.
    for (int n = 0; n < 2; ++n) {
        // The first round makes entry 20, started two days ago and 600 seconds long; the second
        // makes entry 21, started one day ago and 1200 seconds long. Together they give the 1800
        // seconds checked below, and 21 is the newer one.
        TimeEntry e(testUuid(20 + n));
        e.projectUuid = testUuid(1);
        e.taskUuid = t.uuid;
        e.startedAt = kNowTime.addDays(-2 + n);
        e.durationSeconds = 600 * (n + 1);
        timeEntriesRepoProvider().save(e);
    }
    // No event loop runs between the saves and these checks, so the open form has to answer with
    // the new entries at once.
    QVERIFY(withProject.entriesVisible());
    QCOMPARE(withProject.entryCount(), 2);
    QCOMPARE(withProject.entrySeconds(), qint64(1800));
    QCOMPARE(withProject.entries().first().toMap().value(QStringLiteral("uuid")).toString(), testUuid(21));
}

void TestTaskForm::attachmentWords_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("image");
    QTest::newRow("png") << "image/png" << "image" << true;
    // An SVG has an image type by name but is treated as a plain file, both for its icon and for
    // isImage. A test on the "image/" prefix alone would get this row wrong.
    QTest::newRow("svg is no picture") << "image/svg+xml" << "file" << false;
    QTest::newRow("pdf") << "application/pdf" << "pdf" << false;
    QTest::newRow("zip") << "application/zip" << "archive" << false;
    QTest::newRow("rar") << "application/x-rar-compressed" << "archive" << false;
    QTest::newRow("audio") << "audio/mpeg" << "audio" << false;
    QTest::newRow("video") << "video/mp4" << "video" << false;
    QTest::newRow("text") << "text/plain" << "description" << false;
    QTest::newRow("word") << "application/msword" << "description" << false;
    QTest::newRow("excel") << "application/vnd.ms-excel" << "description" << false;
    QTest::newRow("sheet") << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" << "description" << false;
    QTest::newRow("other") << "application/octet-stream" << "file" << false;
}

void TestTaskForm::attachmentWords() {
    QFETCH(QString, mime);
    QFETCH(QString, icon);
    QFETCH(bool, image);
    QCOMPARE(AttachmentWords::iconName(mime), icon);
    QCOMPARE(TaskAttachments().isImage(mime), image);
    // Every failure has its own words; the rest share the general one.
    QCOMPARE(AttachmentWords::errorMessage(AttachmentError::tooLarge), QStringLiteral("This file is larger than 10 MB."));
    QCOMPARE(AttachmentWords::errorMessage(AttachmentError::network), tr_(QStringLiteral("tasks.attachment_failed")));
    // An exception of a foreign type still has to give words for the user, so it falls back to the
    // general message and its own text "x" is not shown.
    QCOMPARE(AttachmentWords::messageOf(std::make_exception_ptr(std::runtime_error("x"))),
             tr_(QStringLiteral("tasks.attachment_failed")));
    QCOMPARE(AttachmentWords::messageOf(std::make_exception_ptr(AttachmentException(AttachmentError::storageFull))),
             tr_(QStringLiteral("tasks.attachment_storage_full")));
}

// A QCoreApplication is enough here: the tests need an event loop for QTRY_COMPARE but no windows.
QTEST_GUILESS_MAIN(TestTaskForm)
#include "tst_task_form.moc"
