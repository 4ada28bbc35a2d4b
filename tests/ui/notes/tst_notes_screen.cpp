// The notes page offscreen, driven through objectNames. Every QML warning fails the test.
// With ZELVANT_NOTES_SHOTS=<dir> (run under xvfb-run, not offscreen) `screenshots` writes the
// list, empty state and form, narrow and wide, fa and en, light and dark.
#include "app_context.h"
#include "repos/repos.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "ui/controls/snack_host.h"
#include "ui_context.h"
#include "ui_test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

// Opens the notes page in a real window, sends it synthetic mouse and key events, and checks what
// the page shows against what the repository and LocalStore hold. A test seeds notes through the
// repository, calls load to build an engine in the chosen language, and finds items by objectName.
// Seeding before load gives the page its first content, while seeding after it tests live updates.
// init builds the store, clock and context for a test, and cleanup takes them down after the
// engine, then fails the test on collected QML problems. Much of the page reacts through
// animations and queued events, so many checks retry until they hold.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Pads n with zeros to 12 decimal digits, so id(1) ends in 000000000001 and id(21) in
// 000000000021. The same n gives the same uuid, which lets a test name a row without keeping the
// seeded note.
QString id(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar('0'));
}

// Milliseconds since the epoch. The fake clock starts here and seed() counts ages back from it, so
// timestamps can be compared exactly.
const qint64 kNow = 1750000000000;
}  // namespace

// Qt Test runs the private slots as tests in the order they are declared. initTestCase runs once,
// init and cleanup run around each test and each of its data rows, and a slot ending in _data
// supplies the rows for the test of the same name. Helpers therefore belong in the plain private
// section, or they would run as tests.
class TestNotesScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyStateThenListThenNoMatch();
    void swipeAnsweredNoKeepsTheNote_data();
    void swipeAnsweredNoKeepsTheNote();
    void swipeAnsweredYesRemovesAndUndoBringsItBack();
    void longPressAsksItsOwnQuestion();
    void savingSpacesOnlyWarnsAndSavesNothing();
    void newPinnedNoteThenEdit();
    void confirmedRemovalAsksNothingAndUndoRestores();
    void listKeepsItsPlaceAcrossChanges();
    void keyboardMovesOpensAndDeletes();
    void keysGoBack_data();
    void keysGoBack();
    void rowsKeepTheirTitlesAtTheStartEdge_data();
    void rowsKeepTheirTitlesAtTheStartEdge();
    void emptyTitleCaretAtTheStartEdge_data();
    void emptyTitleCaretAtTheStartEdge();
    void screenshots();

private:
    void load(const QString& language, bool dark = false, QSize size = {420, 760});
    // Tests rely on a null result for an item that is absent. Look an item up again after the list
    // changes or a sheet reopens, since the old pointer may belong to a destroyed delegate.
    QQuickItem* find(const QString& name) const { return uitest::findItem(window_->contentItem(), name); }
    // Sheets and dialogs are popups: objects of the window, not items of its tree.
    QObject* popup(const QString& name) const {
        // A closed popup's object can linger for a while, so being found proves nothing; the first
        // visible one with the name counts as open.
        for (QObject* o : window_->findChildren<QObject*>(name))
            if (o->property("visible").toBool()) return o;
        return nullptr;
    }
    QVariant call(const char* function, const QVariantList& args = {});
    void click(QQuickItem* item);
    void swipeToStart(QQuickItem* card);
    void typeText(const QString& text);
    NoteItem seed(int n, const QString& title, bool pinned = false, qint64 ageMs = 0,
                  const QString& body = {});

    std::unique_ptr<TempStore> store_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    // Borrowed: the engine owns its root objects, so this pointer dies with engine_. load sets it
    // and cleanup clears it.
    QQuickWindow* window_ = nullptr;
};

// The Controls style has to be chosen before any QML that imports Qt Quick Controls is loaded, so
// it is set here, once, ahead of the first load().
void TestNotesScreen::initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();
    uitest::collectQmlProblems({"js", "zelvant"});
}

// Clears the problem list first so that a warning from an earlier test is not charged to this one.
// The store and clock exist before the context is created, and cleanup releases them in the
// reverse order.
void TestNotesScreen::init() {
    uitest::qmlProblems().clear();
    store_ = std::make_unique<TempStore>();
    clock_ = std::make_unique<FakeClock>(kNow);
    AppContext::create();
}

// Brings the page to a state where input can be sent: engine, exposed window, notes page opened,
// navigator at rest. Notes that the page should show from the start must be seeded before this
// call.
void TestNotesScreen::load(const QString& language, bool dark, QSize size) {
    // Set before the engine exists, so the page's bindings are first evaluated in this language.
    Localization::instance().setLanguage(language);
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    // Initial properties reach the root object while it is being created, so they must be set
    // before load(); the window then starts with its final size, font and colours.
    engine_->setInitialProperties({{QStringLiteral("dark"), dark},
                                   {QStringLiteral("fontFamily"), Theme::fontFamily(language)},
                                   {QStringLiteral("bodyLine"), Theme::bodyLineHeight(Theme::fontFamily(language))},
                                   {QStringLiteral("width"), size.width()},
                                   {QStringLiteral("height"), size.height()}});
    engine_->load(QUrl(QStringLiteral("qrc:/notes-test/NotesHarness.qml")));
    QVERIFY(!engine_->rootObjects().isEmpty());
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    QVERIFY(window_);
    // Mouse events and window grabs need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    call("openNotes");
    QTRY_VERIFY(find(QStringLiteral("notesScreen")));
    auto* navigator = find(QStringLiteral("navigator"));
    // Clicks are aimed at scene positions, so the page must have stopped moving before a test
    // computes one.
    QTRY_VERIFY(!navigator->property("busy").toBool());
}

// The order matters. The snack is dismissed while the context still exists, and the engine goes
// before the context and repositories that its QML objects use. The problem check comes last so
// that warnings raised during teardown fail the test too.
void TestNotesScreen::cleanup() {
    ui().snackHost().dismiss();
    engine_.reset();
    window_ = nullptr;
    // Objects released with deleteLater wait for an event loop; this destroys them now, before the
    // context goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppContext::destroy();
    Repos::resetAll();
    clock_.reset();
    store_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

// Invokes a function of the QML root object. Functions written in QML take and return QVariant, so
// the arguments and the result are passed as that type. Handles up to two arguments; a longer list
// needs a further case.
QVariant TestNotesScreen::call(const char* function, const QVariantList& args) {
    QVariant result;
    bool ok = false;
    switch (args.size()) {
        case 0:
            ok = QMetaObject::invokeMethod(window_, function, Q_RETURN_ARG(QVariant, result));
            break;
        case 1:
            ok = QMetaObject::invokeMethod(window_, function, Q_RETURN_ARG(QVariant, result),
                                           Q_ARG(QVariant, args[0]));
            break;
        default:
            ok = QMetaObject::invokeMethod(window_, function, Q_RETURN_ARG(QVariant, result),
                                           Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]));
    }
    // A missing function or a wrong argument count ends here; the caller gets an invalid QVariant.
    if (!ok) qWarning("qml: harness call %s failed", function);
    return result;
}

// Aims at the centre of the item in scene coordinates, so the event passes through the window's
// normal delivery and whatever lies on top receives it. A null item fails the test before it is
// dereferenced.
void TestNotesScreen::click(QQuickItem* item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
}

// From the end side towards the start: leftwards in left-to-right text, rightwards in Persian.
void TestNotesScreen::swipeToStart(QQuickItem* card) {
    const bool rtl = Localization::instance().isRtl();
    const qreal y = card->height() / 2;
    // Starts 12 px inside the end edge and stops 4 px short of the start edge. For a card 400 px
    // wide, left-to-right text gives 388 to 4, and right-to-left gives 12 to 396.
    const qreal from = rtl ? 12 : card->width() - 12;
    const qreal to = rtl ? card->width() - 4 : 4;
    const QPoint start = card->mapToScene(QPointF(from, y)).toPoint();
    QTest::mousePress(window_, Qt::LeftButton, {}, start);
    // The drag is cut into twelve moves, because a handler has to see the pointer travel past its
    // drag threshold before it takes over the gesture. With the 400 px card each step is 32 px.
    // The 16 ms delays give the drag a realistic speed.
    for (int step = 1; step <= 12; ++step) {
        const qreal x = from + (to - from) * step / 12;
        QTest::mouseMove(window_, card->mapToScene(QPointF(x, y)).toPoint(), 16);
    }
    QTest::mouseRelease(window_, Qt::LeftButton, {}, card->mapToScene(QPointF(to, y)).toPoint(),
                        16);
}

// Sends the text of each character with an unknown key code, so Persian letters need no matching
// keyboard key. The events go to the item with active focus, so focus the field first.
void TestNotesScreen::typeText(const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Saves through the repository, as a change from outside the page would be. Reusing an n
// overwrites that note, which is how a test makes an edit. A larger ageMs means an older note:
// 60000 puts updatedAt one minute before kNow.
NoteItem TestNotesScreen::seed(int n, const QString& title, bool pinned, qint64 ageMs,
                               const QString& body) {
    NoteItem note(id(n));
    note.title = title;
    note.body = body;
    note.pinned = pinned;
    note.updatedAt = QDateTime::fromMSecsSinceEpoch(kNow - ageMs);
    notesRepoProvider().save(note);
    return note;
}

// A save, a removal or an edit elsewhere leaves the current row and the rows on screen where
// they were: the list is not thrown back to the top.
void TestNotesScreen::listKeepsItsPlaceAcrossChanges() {
    // Ages run from 1 to 40 minutes and the newest comes first, so row r holds id(r + 1): row 20
    // is id(21) and row 25 is id(26).
    for (int n = 1; n <= 40; ++n) seed(n, QStringLiteral("note %1").arg(n), false, qint64(n) * 60000);
    load(QStringLiteral("en"));
    auto* list = find(QStringLiteral("notesList"));
    QVERIFY(list);
    list->setProperty("currentIndex", 25);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 20), Q_ARG(int, 0 /* ListView.Beginning */));
    // Gives the list time to lay out its rows at the new position before any coordinates are read.
    QTest::qWait(50);
    // Gives the index of the row lying 20 px below the top of the view, or -1 if there is none.
    // indexAt expects content coordinates, hence the added contentY.
    const auto topUuid = [list] {
        int row = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, list->width() / 2),
                                  Q_ARG(qreal, list->property("contentY").toReal() + 20));
        return row;
    };
    // Rows are compared by uuid because an insert or a removal above them shifts their indexes.
    const auto uuidAt = [list](int row) {
        QString uuid;
        QObject* model = list->property("model").value<QObject*>();
        QMetaObject::invokeMethod(model, "uuidAt", Q_RETURN_ARG(QString, uuid), Q_ARG(int, row));
        return uuid;
    };
    const QString current = uuidAt(25);
    const QString top = uuidAt(topUuid());
    QVERIFY(!top.isEmpty());
    QCOMPARE(top, id(21));
    // Distance of the top row from the view's upper edge. Comparing it later also catches a list
    // that keeps the same top row but scrolls by part of its height.
    const qreal ownY = find("note-" + top)->mapToItem(list, QPointF()).y();

    // Expects the same current note, the same top note and a shift of less than one pixel. After
    // the insert the current note id(26) has moved from row 25 to 26, and removing id(3) brings it
    // back to 25, so a fixed index would fail here. The text passed in names the failing step.
    const auto check = [&](const char* what) {
        QTest::qWait(50);
        QVERIFY2(uuidAt(list->property("currentIndex").toInt()) == current, what);
        QVERIFY2(uuidAt(topUuid()) == top, what);
        QVERIFY2(qAbs(find("note-" + top)->mapToItem(list, QPointF()).y() - ownY) < 1, what);
    };
    seed(41, QStringLiteral("newest"));  // lands on top, out of sight
    check("insert");
    // This row lies above the visible part, so everything on screen moves up by one index.
    notesRepoProvider().remove(id(3));
    check("removal");
    clock_->advance(1);
    // Keeps the age the note already had, 26 minutes, so its place in the order does not change
    // and the title is the one thing that differs.
    seed(26, QStringLiteral("edited"), false, 26 * 60000);  // the current row's text only
    check("edit");
    QCOMPARE(find("note-" + id(26))->property("title").toString(), QStringLiteral("edited"));
}

// Covers the page's three states in one run. The note is seeded while the page is open, so the
// empty state must give way to the list without a reload.
void TestNotesScreen::emptyStateThenListThenNoMatch() {
    load(QStringLiteral("fa"));
    QVERIFY(find(QStringLiteral("notesEmpty")));
    QVERIFY(!find(QStringLiteral("notesSearch")));
    QVERIFY(find(QStringLiteral("notesAdd")));
    QCOMPARE(find(QStringLiteral("notesTitle"))->property("text").toString(),
             tr_(QStringLiteral("notes.title")));

    seed(1, QStringLiteral("قرارداد"), false, 0, QStringLiteral("تمدید ۱۴۰۳"));
    QTRY_VERIFY(find(QStringLiteral("note-") + id(1)));
    QVERIFY(!find(QStringLiteral("notesEmpty")));

    click(find(QStringLiteral("searchInput")));
    typeText(QStringLiteral("zzz"));
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_VERIFY(find(QStringLiteral("notesNoMatch")));
    QVERIFY(!find(QStringLiteral("note-") + id(1)));
    // The button is looked up inside the no-match item, so another empty state's button of the
    // same name cannot be hit. Clicking it must also clear the search text.
    click(uitest::findItem(find(QStringLiteral("notesNoMatch")), QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(find(QStringLiteral("note-") + id(1)));
    QCOMPARE(find(QStringLiteral("searchInput"))->property("text").toString(), QString());

    // Latin digits find the Persian ones of the body.
    click(find(QStringLiteral("searchInput")));
    typeText(QStringLiteral("1403"));
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_VERIFY(find(QStringLiteral("note-") + id(1)));
    QVERIFY(!find(QStringLiteral("notesNoMatch")));
}

// One language for each reading direction, since swipeToStart reverses its path in a right-to-left
// interface.
void TestNotesScreen::swipeAnsweredNoKeepsTheNote_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("fa, right to left") << "fa";
    QTest::newRow("en, left to right") << "en";
}

void TestNotesScreen::swipeAnsweredNoKeepsTheNote() {
    QFETCH(QString, language);
    seed(1, QStringLiteral("keep me"));
    load(language);
    QQuickItem* card = find(QStringLiteral("note-") + id(1));
    QVERIFY(card);
    swipeToStart(card);
    QTRY_VERIFY(popup(QStringLiteral("confirmDialog")));
    QVERIFY(find(QStringLiteral("noteDeleteBehind")));  // the red background shows meanwhile
    QCOMPARE(notesRepoProvider().count(), 1);           // nothing happens before the answer
    // The dialog object needs popup(), but the buttons it shows are items in the window's tree, so
    // find() reaches them.
    click(find(QStringLiteral("confirmCancel")));
    QTRY_VERIFY(!popup(QStringLiteral("confirmDialog")));
    QObject* swipe = card->property("swipe").value<QObject*>();
    // Position 0 is the fully closed card; the retry allows for the animation back.
    QTRY_COMPARE(swipe->property("position").toReal(), 0.0);
    QVERIFY(find(QStringLiteral("note-") + id(1)));
    QCOMPARE(notesRepoProvider().count(), 1);
    // A removal keeps the record and sets its deleted flag, so the flag is checked as well as the
    // count.
    QVERIFY(!LocalStore::record(Collection::Notes, id(1))->deleted);
    QVERIFY(!ui().snackHost().showing());
}

void TestNotesScreen::swipeAnsweredYesRemovesAndUndoBringsItBack() {
    // Pinned and with a body, so a field lost between removal and undo would show up in the final
    // comparison.
    const NoteItem original = seed(1, QStringLiteral("remove me"), true, 0, QStringLiteral("body"));
    seed(2, QStringLiteral("stays"));
    load(QStringLiteral("fa"));
    swipeToStart(find(QStringLiteral("note-") + id(1)));
    QTRY_VERIFY(popup(QStringLiteral("confirmDialog")));
    click(find(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!find(QStringLiteral("note-") + id(1)));
    QCOMPARE(notesRepoProvider().count(), 1);
    // The note has left the repository's count, but its record remains, marked as deleted.
    QVERIFY(LocalStore::record(Collection::Notes, id(1))->deleted);
    // The undo offer, and no second question.
    SnackHost* host = &ui().snackHost();
    QTRY_VERIFY(host->showing());
    QCOMPARE(host->message(), tr_(QStringLiteral("common.deleted")));
    QTRY_VERIFY(!popup(QStringLiteral("confirmDialog")));
    QQuickItem* undo = find(QStringLiteral("toastAction"));
    QVERIFY(undo);
    QCOMPARE(undo->property("text").toString(), tr_(QStringLiteral("common.undo")));
    // Waits until the toast has fully faded in before clicking its button.
    QTRY_COMPARE(host->toast()->opacity(), 1.0);
    click(undo);
    QTRY_VERIFY(find(QStringLiteral("note-") + id(1)));
    const auto back = LocalStore::record(Collection::Notes, id(1));
    // Undo must clear the deleted flag and leave the record marked as changed.
    QVERIFY(back && !back->deleted && back->dirty);
    QCOMPARE(*notesRepoProvider().byUuid(id(1)), original);
}

void TestNotesScreen::longPressAsksItsOwnQuestion() {
    seed(1, QStringLiteral("held"));
    load(QStringLiteral("en"));
    QQuickItem* card = find(QStringLiteral("note-") + id(1));
    QVERIFY(card);
    const QPoint centre =
        card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
    // The button stays down while the retry loop runs events, so the long-press timer can fire.
    // Releasing before the dialog appears would turn the press into a tap.
    QTest::mousePress(window_, Qt::LeftButton, {}, centre);
    QTRY_VERIFY(popup(QStringLiteral("confirmDialog")));
    QTest::mouseRelease(window_, Qt::LeftButton, {}, centre);
    QVERIFY(!popup(QStringLiteral("noteFormSheet")));  // a long press does not open the note
    click(find(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!find(QStringLiteral("note-") + id(1)));
    QTRY_VERIFY(ui().snackHost().showing());
    QCOMPARE(ui().snackHost().message(), tr_(QStringLiteral("common.deleted")));
}

// Whitespace in both fields counts as an empty note. The form warns and stays open, and neither
// the repository nor LocalStore gains an entry.
void TestNotesScreen::savingSpacesOnlyWarnsAndSavesNothing() {
    load(QStringLiteral("fa"));
    click(find(QStringLiteral("notesAdd")));
    QTRY_VERIFY(popup(QStringLiteral("noteFormSheet")));
    QQuickItem* title = find(QStringLiteral("noteTitleField"));
    QVERIFY(title);
    QTRY_VERIFY(title->hasActiveFocus());  // a new note starts in its title
    typeText(QStringLiteral("   "));
    QCOMPARE(title->property("text").toString(), QStringLiteral("   "));
    // Set directly, so the line breaks do not depend on how the field handles keys.
    find(QStringLiteral("noteBodyField"))->setProperty("text", QStringLiteral(" \n  \n "));
    click(find(QStringLiteral("noteSave")));
    SnackHost* host = &ui().snackHost();
    QTRY_VERIFY(host->showing());
    QCOMPARE(host->message(), tr_(QStringLiteral("validation.note_empty")));
    QVERIFY(popup(QStringLiteral("noteFormSheet")));  // kept open
    QCOMPARE(notesRepoProvider().count(), 0);
    QVERIFY(LocalStore::records(Collection::Notes, true).empty());
}

void TestNotesScreen::newPinnedNoteThenEdit() {
    seed(1, QStringLiteral("older"), false, 24 * 3600 * 1000);
    load(QStringLiteral("en"));
    click(find(QStringLiteral("notesAdd")));
    QTRY_VERIFY(popup(QStringLiteral("noteFormSheet")));
    QCOMPARE(find(QStringLiteral("sheetTitle"))->property("text").toString(),
             tr_(QStringLiteral("notes.new")));
    QTRY_VERIFY(find(QStringLiteral("noteTitleField"))->hasActiveFocus());
    // The spaces around the word must be gone from the saved title, as checked below.
    typeText(QStringLiteral("  Groceries "));
    click(find(QStringLiteral("notePin")));
    click(find(QStringLiteral("noteSave")));
    QTRY_VERIFY(!popup(QStringLiteral("noteFormSheet")));
    QCOMPARE(notesRepoProvider().count(), 2);
    // The form creates the uuid, so the test cannot know it beforehand. It takes the new note as
    // the last one in the repository's collection and relies on that order.
    const NoteItem saved = notesRepoProvider().items()->items().back();
    QCOMPARE(saved.title, QStringLiteral("Groceries"));
    QVERIFY(saved.pinned);
    // The fake clock has not moved since init, so the save time is exactly kNow.
    QCOMPARE(saved.updatedAt.toMSecsSinceEpoch(), kNow);

    QQuickItem* card = nullptr;
    // The assignment inside the macro is intended: the lookup repeats until the card appears, and
    // the pointer is kept.
    QTRY_VERIFY((card = find(QStringLiteral("note-") + saved.uuid)));
    QVERIFY(uitest::findItem(card, QStringLiteral("notePinned")));
    // The sheet's object goes a second after it closed; tap the card to edit.
    click(card);
    QTRY_VERIFY(popup(QStringLiteral("noteFormSheet")));
    // Retried because the lookup may still reach the previous sheet's title until that object is
    // gone.
    QTRY_COMPARE(find(QStringLiteral("sheetTitle"))->property("text").toString(),
                 tr_(QStringLiteral("notes.edit")));
    QCOMPARE(find(QStringLiteral("noteTitleField"))->property("text").toString(),
             QStringLiteral("Groceries"));
    // Unlike a new note, an existing one opens without putting the caret in its title.
    QVERIFY(!find(QStringLiteral("noteTitleField"))->hasActiveFocus());
}

// The second argument of removeNote says whether the user has already confirmed. With true the
// note goes at once and the undo offer is there on return, so these checks need no retry; with
// false the dialog asks first.
void TestNotesScreen::confirmedRemovalAsksNothingAndUndoRestores() {
    const NoteItem original = seed(1, QStringLiteral("quick"));
    load(QStringLiteral("fa"));
    // Clears the changed mark left by seeding, so that finding it set at the end is the result of
    // the removal and undo.
    LocalStore::markClean(Collection::Notes,
                          {{id(1), LocalStore::record(Collection::Notes, id(1))->updatedMs}});
    call("removeNote", {id(1), true});
    QVERIFY(!popup(QStringLiteral("confirmDialog")));
    QCOMPARE(window_->property("removed").toBool(), true);
    QCOMPARE(notesRepoProvider().count(), 0);
    SnackHost* host = &ui().snackHost();
    QVERIFY(host->showing());
    QCOMPARE(host->message(), tr_(QStringLiteral("common.deleted")));
    QCOMPARE(host->durationMs(), SnackHost::kDefaultWithActionMs);
    // Runs the undo directly, without a click on the toast, so the result can be checked on the
    // next line.
    host->triggerAction();
    QCOMPARE(notesRepoProvider().count(), 1);
    QCOMPARE(*notesRepoProvider().byUuid(id(1)), original);
    const auto back = LocalStore::record(Collection::Notes, id(1));
    QVERIFY(back && !back->deleted && back->dirty);

    // Asked and answered no: nothing removed, the caller hears false.
    call("removeNote", {id(1), false});
    QTRY_VERIFY(popup(QStringLiteral("confirmDialog")));
    QCOMPARE(find(QStringLiteral("confirmMessage"))->property("text").toString(),
             tr_(QStringLiteral("common.confirm_delete")));
    click(find(QStringLiteral("confirmCancel")));
    // The first call left this property true, so turning false shows that the caller heard the
    // refusal.
    QTRY_COMPARE(window_->property("removed").toBool(), false);
    QCOMPARE(notesRepoProvider().count(), 1);
}

// Up/Down move the current row, Enter opens it, Delete asks through the dialog, which has the
// keys: Tab reaches Cancel, Enter takes the focused button. The list gets the keys back after.
void TestNotesScreen::keyboardMovesOpensAndDeletes() {
    seed(1, QStringLiteral("first"));
    // An hour older than the first note, so it takes row 1, where the Down key leads.
    seed(2, QStringLiteral("second"), false, 3600 * 1000);
    load(QStringLiteral("en"));
    QQuickItem* list = find(QStringLiteral("notesList"));
    QVERIFY(list);
    QTRY_VERIFY(list->hasActiveFocus());
    QCOMPARE(list->property("currentIndex").toInt(), 0);
    QTest::keyClick(window_, Qt::Key_Down);
    QCOMPARE(list->property("currentIndex").toInt(), 1);

    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_VERIFY(popup(QStringLiteral("noteFormSheet")));
    QTRY_COMPARE(find(QStringLiteral("noteTitleField"))->property("text").toString(),
                 QStringLiteral("second"));
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY(!popup(QStringLiteral("noteFormSheet")));
    // Focus has to return to the list, and the current row has to stay at 1, or the Delete key
    // below would miss the second note.
    QTRY_VERIFY(list->hasActiveFocus());
    QCOMPARE(list->property("currentIndex").toInt(), 1);

    QTest::keyClick(window_, Qt::Key_Delete);
    QTRY_VERIFY(popup(QStringLiteral("confirmDialog")));
    // The dialog opens with its confirming button focused, so Tab must come before Enter to answer
    // no.
    QTRY_VERIFY(find(QStringLiteral("confirmAction"))->hasActiveFocus());
    QTest::keyClick(window_, Qt::Key_Tab);
    QTRY_VERIFY(find(QStringLiteral("confirmCancel"))->hasActiveFocus());
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_VERIFY(!popup(QStringLiteral("confirmDialog")));
    QCOMPARE(notesRepoProvider().count(), 2);

    // The next Delete goes to whatever holds the focus, so wait until the closed dialog has handed
    // it back.
    QTRY_VERIFY(list->hasActiveFocus());
    QTest::keyClick(window_, Qt::Key_Delete);
    QTRY_VERIFY(popup(QStringLiteral("confirmDialog")));
    QTRY_VERIFY(find(QStringLiteral("confirmAction"))->hasActiveFocus());
    QTest::keyClick(window_, Qt::Key_Return);
    QTRY_VERIFY(!find(QStringLiteral("note-") + id(2)));
    QVERIFY(find(QStringLiteral("note-") + id(1)));
    QVERIFY(LocalStore::record(Collection::Notes, id(2))->deleted);
    QTRY_VERIFY(ui().snackHost().showing());
    QCOMPARE(ui().snackHost().message(), tr_(QStringLiteral("common.deleted")));
}

// The key and modifiers travel as plain ints and are cast back to their Qt types when the key is
// sent.
void TestNotesScreen::keysGoBack_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("fromSearch");
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    QTest::newRow("alt+left") << int(Qt::Key_Left) << int(Qt::AltModifier) << false;
    // An empty search field lets Escape through to the page.
    QTest::newRow("escape from the search field") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
}

void TestNotesScreen::keysGoBack() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, fromSearch);
    seed(1, QStringLiteral("any"));
    load(QStringLiteral("fa"));
    QVERIFY(find(QStringLiteral("notesBack")));
    // A key press goes to the focused item, so each branch waits for its own starting focus before
    // the key is sent.
    if (fromSearch) {
        click(find(QStringLiteral("searchInput")));
        QTRY_VERIFY(find(QStringLiteral("searchInput"))->hasActiveFocus());
    } else {
        QTRY_VERIFY(find(QStringLiteral("notesList"))->hasActiveFocus());
    }
    QTest::keyClick(window_, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!find(QStringLiteral("notesScreen")));
    // Depth 1 means the notes page has been taken off the navigator and just the page below it is
    // left.
    QTRY_COMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 1);
}

// A row keeps its order (pin, title, date) and its title stays at the interface's start edge,
// whatever script the title is in.
void TestNotesScreen::rowsKeepTheirTitlesAtTheStartEdge_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("Persian title, English interface") << "en" << QStringLiteral("جلسه با مشتری");
    QTest::newRow("English title, Persian interface") << "fa" << QStringLiteral("Client meeting");
    QTest::newRow("Persian title, Persian interface") << "fa" << QStringLiteral("جلسه با مشتری");
}

void TestNotesScreen::rowsKeepTheirTitlesAtTheStartEdge() {
    QFETCH(QString, language);
    QFETCH(QString, title);
    seed(1, title, true);
    load(language);
    const bool rtl = language == QLatin1String("fa");
    const int startEdge = rtl ? Qt::AlignRight : Qt::AlignLeft;
    QQuickItem* card = find(QStringLiteral("note-") + id(1));
    QVERIFY(card);
    QQuickItem* titleLabel = uitest::findItem(card, QStringLiteral("noteTitle"));
    QQuickItem* date = uitest::findItem(card, QStringLiteral("noteDate"));
    QQuickItem* pin = uitest::findItem(card, QStringLiteral("notePinned"));
    QVERIFY(titleLabel && date && pin);
    // The effective alignment is the one after mirroring for the interface direction.
    QCOMPARE(titleLabel->property("effectiveHorizontalAlignment").toInt(), startEdge);
    // The ink of the title, not only its alignment property, sits at the start edge.
    const QImage shot = window_->grabWindow();
    // Clipped to the image so that no pixel is read outside it.
    const QRect box = titleLabel->mapRectToScene(QRectF(0, 0, titleLabel->width(), titleLabel->height()))
                          .toRect()
                          .intersected(shot.rect());
    // The background colour is sampled at the end edge, halfway down, where a short title leaves
    // the label blank. A title that fills the label would put ink there and spoil the comparison.
    const QColor paper = shot.pixelColor(rtl ? box.left() : box.right(), box.center().y());
    // The bounds start crossed over. If no ink is found they stay that way, and the check after
    // the loop fails.
    int inkLeft = box.right(), inkRight = box.left();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Adds up the differences of the three channels, at most 765. On white paper a pixel
            // of 230, 230, 230 differs by 75 and counts as background, while 220, 220, 220 differs
            // by 105 and counts as ink.
            if (qAbs(c.red() - paper.red()) + qAbs(c.green() - paper.green()) + qAbs(c.blue() - paper.blue()) < 90)
                continue;
            inkLeft = qMin(inkLeft, x);
            inkRight = qMax(inkRight, x);
        }
    QVERIFY(inkRight > inkLeft);
    // A tenth of the label's width: 20 px for a label of 200 px. The ink must begin within that
    // distance of the start edge and end further than that from the other edge. The second half
    // matters because a title filling the label would pass for either alignment.
    const int slack = box.width() / 10;
    if (rtl) QVERIFY2(inkRight >= box.right() - slack && inkLeft > box.left() + slack, "title not at the right");
    else QVERIFY2(inkLeft <= box.left() + slack && inkRight < box.right() - slack, "title not at the left");
    const qreal pinX = pin->mapToScene({0, 0}).x();
    const qreal titleX = titleLabel->mapToScene({0, 0}).x();
    const qreal dateX = date->mapToScene({0, 0}).x();
    // Compares left edges, so the order of pin, title and date gives falling x values in a
    // right-to-left interface.
    if (rtl) QVERIFY(pinX > titleX && titleX > dateX);
    else QVERIFY(pinX < titleX && titleX < dateX);

}

// The new note's empty title shows its caret at the interface's start edge; a written title
// follows its own direction.
void TestNotesScreen::emptyTitleCaretAtTheStartEdge_data() {
    // The side expected after typing follows the script of the text, so it is the same in both
    // interface languages.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("typedAtRight");
    QTest::newRow("fa, Persian typed") << "fa" << QStringLiteral("خرید") << true;
    QTest::newRow("fa, English typed") << "fa" << QStringLiteral("Groceries") << false;
    QTest::newRow("en, Persian typed") << "en" << QStringLiteral("خرید") << true;
    QTest::newRow("en, English typed") << "en" << QStringLiteral("Groceries") << false;
}

void TestNotesScreen::emptyTitleCaretAtTheStartEdge() {
    QFETCH(QString, language);
    QFETCH(QString, typed);
    QFETCH(bool, typedAtRight);
    load(language);
    // An empty uuid opens the form for a new note; screenshots() passes a real one to open an
    // existing note.
    call("showForm", {QString()});
    QTRY_VERIFY(find(QStringLiteral("noteTitleField")));
    QQuickItem* field = find(QStringLiteral("noteTitleField"));
    // True when the caret is past the middle of the field: in a field 300 px wide, x = 290 gives
    // true and x = 10 gives false.
    const auto caretAtRight = [field] {
        return field->property("cursorRectangle").toRectF().x() > field->width() / 2;
    };
    QCOMPARE(caretAtRight(), language == QLatin1String("fa"));
    field->setProperty("text", typed);
    // The typed words are short, so the caret stays in the half where the text is aligned; a long
    // title could carry it past the middle.
    QTRY_COMPARE(caretAtRight(), typedAtRight);
}

// Writes four pictures for each mix of language, theme and size: 2 x 2 x 2 x 4 = 32 files, with
// names such as empty-narrow-light-fa.png. Without the variable the test is skipped.
void TestNotesScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_NOTES_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_NOTES_SHOTS to a folder to write screenshots");
    QVERIFY(QDir().mkpath(dir));
    // Saved once, ahead of the loops, so that note 4 has a project to refer to in each round.
    projectsRepoProvider().save([] {
        Project p(id(50));
        p.title = QStringLiteral("وب‌سایت کافه");
        return p;
    }());
    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("narrow"), {420, 780}},
                                             {QStringLiteral("wide"), {1200, 780}}};
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        for (bool dark : {false, true}) {
            for (const auto& [sizeName, size] : sizes) {
                const QString suffix =
                    QStringLiteral("-%1-%2-%3.png")
                        .arg(sizeName, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                             lang);
                // The uuids are copied first because removing a note changes the collection being
                // walked. The round then starts from the empty state.
                QStringList uuids;
                for (const NoteItem& n : *notesRepoProvider().items()) uuids << n.uuid;
                for (const QString& uuid : uuids) notesRepoProvider().remove(uuid);
                load(lang, dark, size);
                // The waits in this test are fixed times for animations to settle, as a picture
                // has no condition to retry on.
                QTest::qWait(400);
                QVERIFY(window_->grabWindow().save(dir + QStringLiteral("/empty") + suffix));
                const bool fa = lang == QLatin1String("fa");
                NoteItem a = seed(
                    1,
                    fa ? QStringLiteral("ایده‌های کمپین پاییز")
                       : QStringLiteral("Autumn campaign ideas"),
                    true, 3600 * 1000,
                    fa ? QStringLiteral(
                             "پست‌های اینستاگرام با عکس محصول، تخفیف ۱۵٪ برای مشتری‌های "
                             "قدیمی،\nویدیوی کوتاه از پشت صحنه.")
                       : QStringLiteral("Instagram posts with product photos, 15% off for "
                                        "returning clients,\na short behind-the-scenes video."));
                seed(2,
                     fa ? QStringLiteral("شماره حساب استودیو")
                        : QStringLiteral("Studio account number"),
                     true, 3 * 86400000LL, QStringLiteral("IR12 3456 7890 1234"));
                // Has no title, so the picture also shows how a row looks with just a body.
                seed(3, QString(), false, 2 * 86400000LL,
                     fa ? QStringLiteral("تماس با آقای رضایی درباره‌ی تمدید "
                                         "قرارداد")
                        : QStringLiteral("Call Mr Rezaei about renewing the contract"));
                NoteItem d =
                    seed(4, fa ? QStringLiteral("جلسه با مشتری") : QStringLiteral("Client meeting"),
                         false, 5 * 86400000LL,
                         fa ? QStringLiteral("رنگ‌بندی تأیید شد. لوگو دو نسخه‌ی "
                                             "دیگر.")
                            : QStringLiteral("Palette approved. Two more logo versions."));
                // seed() takes no project, so the note is given one here and saved a second time.
                d.projectUuid = id(50);
                notesRepoProvider().save(d);
                Q_UNUSED(a);
                QTest::qWait(400);
                QVERIFY(window_->grabWindow().save(dir + QStringLiteral("/list") + suffix));
                call("showForm", {id(4)});
                QTest::qWait(700);
                QVERIFY(window_->grabWindow().save(dir + QStringLiteral("/form") + suffix));
                QTest::keyClick(window_, Qt::Key_Escape);
                // Longer than the closed sheet's object lives on, so the next form is not opened
                // while the old one is still around.
                QTest::qWait(1200);
                call("showForm", {QString()});  // a new note: empty fields, the caret in the title
                QTest::qWait(700);
                QVERIFY(window_->grabWindow().save(dir + QStringLiteral("/new") + suffix));
                // Takes the old window down completely before the next round changes the language,
                // so its bindings are not evaluated again.
                engine_.reset();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
}

// Supplies main(), which creates the application object and runs the class. The .moc include must
// follow, because a Q_OBJECT class defined in a .cpp file has its meta-object code compiled in
// with it.
QTEST_MAIN(TestNotesScreen)
#include "tst_notes_screen.moc"
