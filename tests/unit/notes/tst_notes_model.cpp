// The notes page's model and the note form's rules, over a real store in a temporary folder.
#include "note_form.h"
#include "notes_model.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {
// A fixed moment in milliseconds since the epoch. The notes' ages, the stamps of saved notes and
// the dates expected for untitled notes are all reckoned from it.
const qint64 kNow = 1750000000000;  // 2025-06-15
constexpr qint64 kDay = 24 * 3600 * 1000;

// Pads the number to twelve decimal digits, so id(7) ends in "000000000007" and the result has the
// shape of a version 4 uuid. Notes and projects share this helper.
QString id(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar('0'));
}

// The age is taken off kNow: 0 means edited just now, and a larger age means an older note. This
// stamp is what the list is sorted by within the pinned and the unpinned notes.
NoteItem note(int n, const QString& title, bool pinned, qint64 ageMs, const QString& body = {}) {
    NoteItem x(id(n));
    x.title = title;
    x.body = body;
    x.pinned = pinned;
    x.updatedAt = QDateTime::fromMSecsSinceEpoch(kNow - ageMs);
    return x;
}

Project project(int n, const QString& title, ProjectStatus status) {
    Project p(id(n));
    p.title = title;
    p.status = status;
    return p;
}

// Reads the titles through the model's rows and roles, so the result shows both the order and the
// filtering as a view would see them.
QStringList titles(const NotesModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r), NotesModel::TitleRole).toString();
    return out;
}

// Saves the fields as the sheet would and gives the form's error key ("" when saved).
QString saveWith(NoteForm& form, const QString& title, const QString& body) {
    form.setTitle(title);
    form.setBody(body);
    // The error is read straight after this call, so the helper relies on save() having its result
    // by the time it returns.
    form.save();
    return form.error();
}

// Each option is a map with a label and a value. The value is the project's uuid, or null for the
// "No project" option.
QStringList optionLabels(const NoteForm& f) {
    QStringList out;
    for (const QVariant& o : f.projectOptions())
        out << o.toMap().value(QStringLiteral("label")).toString();
    return out;
}
}  // namespace

// Tests the notes list and the note form against the real repositories. A test puts records in
// through the repositories, then builds a model or form on repos_ and checks what it shows or
// writes back. Store and clock are made anew for each test and each data row, and the fixed clock
// lets the tests compare edit stamps exactly.
class TestNotesModel : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Set each time because untitledShowsTheDate() may leave the language on Persian.
        Localization::instance().setLanguage(QStringLiteral("en"));
        store_ = std::make_unique<TempStore>();
        clock_ = std::make_unique<FakeClock>(kNow);
    }
    void cleanup() {
        // The repositories are reset first, while the clock and the store still stand; then those
        // two go in the reverse order of their creation. Without the reset, records held by the
        // repositories could reach the next test, which has a different store.
        Repos::resetAll();
        clock_.reset();
        store_.reset();
    }

    void order_data();
    void order();
    void followsTheRepository();
    void untitledShowsTheDate_data();
    void untitledShowsTheDate();
    void search_data();
    void search();
    void projectChoice_data();
    void projectChoice();
    void saveRule_data();
    void saveRule();
    void editKeepsUuidAndStampsNow();
    void secondSaveSavesNothing();
    void storeFailureKeepsTheFields();

private:
    Repositories repos_;  // what the models and forms read and write
    // Held by pointer so that it can be replaced for each test. The store failure test also closes
    // and reopens it to make a write fail.
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<FakeClock> clock_;
};

// Each row: notes as "title:pinned:age in days" in repository order, then the expected order.
void TestNotesModel::order_data() {
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("expected");
    // Two pinned and one unpinned note edited just now: pinned first, newer of them on top.
    QTest::newRow("pinned first") << QStringList{"a:1:3", "b:1:1", "c:0:0"}
                                  << QStringList{"b", "a", "c"};
    // None is pinned, so the age alone decides: 0, 4 and 9 days.
    QTest::newRow("newest first") << QStringList{"old:0:9", "new:0:0", "mid:0:4"}
                                  << QStringList{"new", "mid", "old"};
    // "z" is the oldest but pinned, so it leads. "x" and "y" have the same stamp and must stay in
    // the order they were saved in, which needs a stable order for ties.
    QTest::newRow("equal stamps keep order")
        << QStringList{"x:0:2", "y:0:2", "z:1:5"} << QStringList{"z", "x", "y"};
}

void TestNotesModel::order() {
    QFETCH(QStringList, notes);
    QFETCH(QStringList, expected);
    int n = 0;
    for (const QString& row : notes) {
        // Splits "a:1:3" into the title "a", the pinned flag and an age of 3 days. Titles in this
        // table must therefore contain no colon.
        const QStringList p = row.split(QLatin1Char(':'));
        // The running number gives each note its own uuid, and the order of saving is the
        // repository order that ties fall back on.
        notesRepoProvider().save(
            note(++n, p[0], p[1] == QLatin1String("1"), p[2].toLongLong() * kDay));
    }
    NotesModel model(repos_);
    // Checks the model for consistency and reports a violation as a failure of the running test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(titles(model), expected);
    QCOMPARE(model.totalCount(), notes.size());
    QVERIFY(!model.empty());
    QVERIFY(!model.noMatch());
}

void TestNotesModel::followsTheRepository() {
    // Built while the store is empty, so all rows seen later must arrive through the repository's
    // changes.
    NotesModel model(repos_);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.empty());
    // Has to be connected before the first save, or the count below would miss it.
    QSignalSpy changed(&model, &NotesModel::contentChanged);
    notesRepoProvider().save(note(1, QStringLiteral("first"), false, kDay));
    notesRepoProvider().save(note(2, QStringLiteral("second"), false, 0));
    QCOMPARE(titles(model), (QStringList{"second", "first"}));
    // Same uuid and same age, so this replaces note 1 instead of adding a third. Only the pin
    // moves it above the newer note.
    notesRepoProvider().save(note(1, QStringLiteral("first"), true, kDay));  // pinned now
    QCOMPARE(titles(model), (QStringList{"first", "second"}));
    notesRepoProvider().remove(id(1));
    QCOMPARE(titles(model), QStringList{"second"});
    // One signal for each repository change: two notes added, one changed, one removed.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(model.uuidAt(0), id(2));
    // A row past the end answers with an empty uuid.
    QCOMPARE(model.uuidAt(5), QString());
}

void TestNotesModel::untitledShowsTheDate_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("fragments");
    // The note is one day older than kNow: 14 June 2025, which is 24 Khordad 1404 in the Persian
    // calendar. The fragments check the calendar and the digits of each language.
    QTest::newRow("en") << "en" << QStringList{"2025", "14"};
    QTest::newRow("fa") << "fa" << QStringList{"۱۴۰۴", "خرداد", "۲۴"};
}

void TestNotesModel::untitledShowsTheDate() {
    QFETCH(QString, language);
    QFETCH(QStringList, fragments);
    // No title but a body: the row must show the date as its title while the body stays as it is.
    notesRepoProvider().save(note(1, QString(), false, kDay, QStringLiteral("only a body")));
    NotesModel model(repos_);
    Localization::instance().setLanguage(language);  // the model follows the language live
    const QModelIndex first = model.index(0);
    // Lets a view tell a date standing in for the title from a title the user typed.
    QCOMPARE(model.data(first, NotesModel::UntitledRole).toBool(), true);
    const QString title = model.data(first, NotesModel::TitleRole).toString();
    QCOMPARE(title, Formats::date(QDateTime::fromMSecsSinceEpoch(kNow - kDay)));
    for (const QString& f : fragments) QVERIFY2(title.contains(f), qPrintable(title));
    QCOMPARE(model.data(first, NotesModel::BodyRole).toString(), QStringLiteral("only a body"));
}

void TestNotesModel::search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // Stored with Arabic letter forms and Arabic-Indic digits on purpose.
    QTest::newRow("empty query keeps all") << "  " << QStringList{"كتاب علي", "قرارداد", "Invoice"};
    // The query uses the Persian kaf and yeh, the stored title their Arabic forms. They are
    // different characters that look alike, so a plain comparison would find nothing.
    QTest::newRow("persian kaf and yeh find arabic") << "کتاب علی" << QStringList{"كتاب علي"};
    QTest::newRow("latin digits find persian") << "1403" << QStringList{"قرارداد"};
    // Digits from three scripts count as equal: Latin and Arabic-Indic queries find the Persian
    // "۱۴۰۳" in a body, and the next row finds a Latin 77 with Persian digits.
    QTest::newRow("arabic-indic digits find persian") << "١٤٠٣" << QStringList{"قرارداد"};
    QTest::newRow("persian digits find latin") << "۷۷" << QStringList{"Invoice"};
    // "paid" stands in the body and "Invoice" in the title, so the words are matched one by one
    // and not as a phrase.
    QTest::newRow("body and title, any order") << "paid invoice" << QStringList{"Invoice"};
    QTest::newRow("case") << "INVOICE" << QStringList{"Invoice"};
    QTest::newRow("no match") << "zzz" << QStringList{};
}

void TestNotesModel::search() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    // The oldest of the three but pinned, so it comes first when the blank query keeps them all;
    // the others follow at 1 and 2 days.
    notesRepoProvider().save(note(1, QStringLiteral("كتاب علي"), true, 3 * kDay));
    notesRepoProvider().save(
        note(2, QStringLiteral("قرارداد"), false, kDay, QStringLiteral("تمدید تا ۱۴۰۳")));
    notesRepoProvider().save(
        note(3, QStringLiteral("Invoice"), false, 2 * kDay, QStringLiteral("number 77 is paid")));
    NotesModel model(repos_);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Set after the tester is attached, so the row changes made by the filter are checked as well.
    model.setSearchText(query);
    QCOMPARE(titles(model), expected);
    // An empty result of a search is told apart from having no notes: empty() stays false here
    // even when nothing matches, and the total goes on counting all three.
    QCOMPARE(model.noMatch(), expected.isEmpty());
    QVERIFY(!model.empty());
    QCOMPARE(model.totalCount(), 3);
}

// Project of the note (by number, 0 for none), the expected choice afterwards and the options.
void TestNotesModel::projectChoice_data() {
    QTest::addColumn<int>("noteProject");
    QTest::addColumn<int>("expectedChoice");
    QTest::addColumn<QStringList>("expectedOptions");
    const QString none = QStringLiteral("No project");
    // Projects in the four open states, in the order they are saved below, with the done and
    // canceled ones passed over.
    const QStringList open{none, "Lead", "Active", "Paused", "Review"};
    QTest::newRow("open project") << 11 << 11 << open;
    // A done project is normally not offered. It is added at the end because the note already
    // belongs to it; otherwise opening the note would lose its project.
    QTest::newRow("done project stays selected") << 15 << 15 << (open + QStringList{"Done"});
    QTest::newRow("canceled project stays selected")
        << 16 << 16 << (open + QStringList{"Canceled"});
    // The note still holds the uuid of project 40, which no longer exists, so the form falls back
    // to "No project".
    QTest::newRow("deleted project clears the choice") << 40 << 0 << open;
    QTest::newRow("no project") << 0 << 0 << open;
}

void TestNotesModel::projectChoice() {
    QFETCH(int, noteProject);
    QFETCH(int, expectedChoice);
    QFETCH(QStringList, expectedOptions);
    projectsRepoProvider().save(project(11, QStringLiteral("Lead"), ProjectStatus::lead));
    projectsRepoProvider().save(project(12, QStringLiteral("Active"), ProjectStatus::active));
    projectsRepoProvider().save(project(15, QStringLiteral("Done"), ProjectStatus::done));
    projectsRepoProvider().save(project(13, QStringLiteral("Paused"), ProjectStatus::paused));
    projectsRepoProvider().save(project(16, QStringLiteral("Canceled"), ProjectStatus::canceled));
    projectsRepoProvider().save(project(14, QStringLiteral("Review"), ProjectStatus::review));
    // Saved and then removed, so that its uuid belonged to a real project once.
    projectsRepoProvider().save(project(40, QStringLiteral("Gone"), ProjectStatus::active));
    projectsRepoProvider().remove(id(40));
    NoteItem n = note(1, QStringLiteral("n"), false, 0);
    if (noteProject) n.projectUuid = id(noteProject);
    notesRepoProvider().save(n);

    NoteForm form(repos_);
    // Loads the stored note into the form, which from then on edits that note and is no longer
    // new.
    form.setUuid(id(1));
    QVERIFY(!form.isNew());
    QCOMPARE(optionLabels(form), expectedOptions);
    QVERIFY(form.projectOptions().first().toMap().value(QStringLiteral("value")).isNull());
    if (expectedChoice)
        QCOMPARE(form.projectUuid().toString(), id(expectedChoice));
    else
        QVERIFY(form.projectUuid().isNull());

    // Saving untouched keeps exactly that choice.
    QCOMPARE(saveWith(form, QStringLiteral("n"), QString()), QString());
    // For the deleted project this means the stale uuid is gone from the stored note after the
    // save; for a done or canceled one the link survives.
    const auto saved = notesRepoProvider().byUuid(id(1));
    QCOMPARE(saved->projectUuid.has_value(), expectedChoice != 0);
    if (expectedChoice) QCOMPARE(*saved->projectUuid, id(expectedChoice));
}

void TestNotesModel::saveRule_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("savedTitle");
    QTest::addColumn<QString>("savedBody");
    // Spaces, tabs and line breaks alone count as nothing, so this is refused with the same key as
    // two empty fields.
    QTest::newRow("spaces only") << "   "
                                 << " \n\t "
                                 << "validation.note_empty"
                                 << ""
                                 << "";
    QTest::newRow("nothing") << ""
                             << ""
                             << "validation.note_empty"
                             << ""
                             << "";
    QTest::newRow("title only, trimmed") << "  خرید  "
                                         << "  "
                                         << ""
                                         << "خرید"
                                         << "";
    // A body is enough without a title. Trimming works on the two ends only, and the line break in
    // the middle stays.
    QTest::newRow("body only, trimmed") << ""
                                        << "\n  line one\nline two \n"
                                        << ""
                                        << ""
                                        << "line one\nline two";
    // 10,005 characters are cut to 10,000 and saved without an error; the overlong body is not
    // refused.
    QTest::newRow("body cut at the limit") << "t" << QString(10005, QLatin1Char('x')) << ""
                                           << "t" << QString(10000, QLatin1Char('x'));
}

void TestNotesModel::saveRule() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, problem);
    QFETCH(QString, savedTitle);
    QFETCH(QString, savedBody);
    projectsRepoProvider().save(project(11, QStringLiteral("Site"), ProjectStatus::active));
    NoteForm form(repos_);
    QVERIFY(form.isNew());
    // A pin and a project are set in the refused cases too, which shows that they don't make an
    // empty note worth saving.
    form.setPinned(true);
    form.setProjectUuid(id(11));
    QCOMPARE(saveWith(form, title, body), problem);
    if (!problem.isEmpty()) {
        QCOMPARE(notesRepoProvider().count(), 0);
        // Looks at the store itself besides the repository, so a refused note must not have been
        // written there either.
        QVERIFY(LocalStore::records(Collection::Notes, true).empty());
        return;
    }
    QCOMPARE(notesRepoProvider().count(), 1);
    const NoteItem saved = notesRepoProvider().items()->items().front();
    QCOMPARE(saved.title, savedTitle);
    QCOMPARE(saved.body, savedBody);
    QVERIFY(saved.pinned);
    QCOMPARE(saved.projectUuid, std::optional<QString>(id(11)));
    // Exact equality works because the clock is fixed; with a running clock the stamp would differ
    // from run to run.
    QCOMPARE(saved.updatedAt.toMSecsSinceEpoch(), kNow);
    // A new note gets a random (version 4) uuid from the form. A text that is no uuid would parse
    // to a null one and fail here.
    QVERIFY(QUuid::fromString(saved.uuid).version() == QUuid::Random);
}

void TestNotesModel::editKeepsUuidAndStampsNow() {
    notesRepoProvider().save(note(1, QStringLiteral("old"), true, 5 * kDay, QStringLiteral("b")));
    notesRepoProvider().save(note(2, QStringLiteral("other"), false, kDay));
    NoteForm form(repos_);
    form.setUuid(id(1));
    QCOMPARE(form.title(), QStringLiteral("old"));
    QCOMPARE(form.body(), QStringLiteral("b"));
    QVERIFY(form.pinned());
    form.setPinned(false);
    // Clears the choice with a variant that holds nullptr, which the form must accept as "no
    // project".
    form.setProjectUuid(QVariant::fromValue(nullptr));
    QCOMPARE(saveWith(form, QStringLiteral("new"), QStringLiteral("b")), QString());
    // Still two notes: the edit replaced the stored one under its uuid and did not add another.
    QCOMPARE(notesRepoProvider().count(), 2);
    const auto saved = notesRepoProvider().byUuid(id(1));
    QCOMPARE(saved->title, QStringLiteral("new"));
    QVERIFY(!saved->pinned);
    QCOMPARE(saved->updatedAt.toMSecsSinceEpoch(), kNow);
    // Edited just now and no longer pinned: it comes first among the unpinned.
    NotesModel model(repos_);
    QCOMPARE(titles(model), (QStringList{"new", "other"}));
}

// A double click, or a click while the sheet closes, must not create a second note.
void TestNotesModel::secondSaveSavesNothing() {
    NoteForm form(repos_);
    QSignalSpy saved(&form, &RecordForm::saved);
    form.setTitle(QStringLiteral("once"));
    form.save();
    // The first save succeeded and left the form busy, so this call does nothing. That lasting
    // busy state is what guards against the double click.
    form.save();
    QCOMPARE(saved.count(), 1);
    QVERIFY(form.busy());
    QCOMPARE(notesRepoProvider().count(), 1);
    // The signal carries the uuid of the saved note as its first argument.
    QCOMPARE(saved.first().first().toString(), notesRepoProvider().items()->items().front().uuid);
}

// A refused write is told by key; the form stays usable and a later save goes through.
void TestNotesModel::storeFailureKeepsTheFields() {
    NoteForm form(repos_);
    QSignalSpy saved(&form, &RecordForm::saved);
    // With the store closed the write fails, which gives the form a real error to report.
    store_->close();
    QCOMPARE(saveWith(form, QStringLiteral("kept"), QStringLiteral("body")), QStringLiteral("common.error_failed"));
    // After a failure the form is not left busy, unlike after a success; otherwise the retry below
    // would be ignored.
    QVERIFY(!form.busy());
    QCOMPARE(form.title(), QStringLiteral("kept"));
    QCOMPARE(saved.count(), 0);
    store_->open();
    // The repositories are reset after the store is open again and before the retry, so they start
    // afresh on the reopened store.
    Repos::resetAll();
    // The fields are not set again: this saves what the form kept from the failed attempt. Success
    // also clears the earlier error.
    form.save();
    QCOMPARE(form.error(), QString());
    QCOMPARE(saved.count(), 1);
}

QTEST_MAIN(TestNotesModel)
#include "tst_notes_model.moc"
