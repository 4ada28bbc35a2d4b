// The projects tab in the real program, offscreen, driven through objectNames: creating a
// project through its page (with a client added on the spot), the status changed from a card,
// the client filter, the finished section, the card columns and the template sheets. Every QML
// warning fails the test. With ZELVANT_PROJECTS_SHOTS=<dir> (run under xvfb-run) `screenshots`
// writes the list, the page and the sheets in fa and en, light and dark, narrow and wide.
#include "app_context.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "project_vocabulary.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "ui_context.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// A statically linked QML module is dropped by the linker unless something refers to its plugin.
// This macro makes that reference, and it stands at global scope because it declares symbols of
// its own.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// 2025-06-15 12:00.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();

// Built in memory only; a test passes it to the repository to make it show. The uuid follows from
// n, so a card can be looked up later as "project-" + testUuid(n). dueIn counts days from the date
// of kNow: 10 gives 25 June, -3 gives 12 June, which is already past.
Project project(int n, const QString& title, ProjectStatus status = ProjectStatus::active,
                std::optional<QString> clientUuid = std::nullopt, int dueIn = 10) {
    Project p(testUuid(n));
    p.title = title;
    p.status = status;
    p.clientUuid = clientUuid;
    p.dueDate = QDateTime(QDate(2025, 6, 15).addDays(dueIn), QTime(0, 0));
    return p;
}

// The tests number clients from 10 and projects from 1, so an id seen in a failure tells which
// kind of record it belongs to.
Client client(int n, const QString& name, const QString& company = {}) {
    Client c(testUuid(n));
    c.name = name;
    c.company = company;
    return c;
}

}  // namespace

// Qt Test runs init, one test (or one row of its _data table) and cleanup in turn, so each run
// gets a new store and a new window. Tests call start themselves because language and window size
// differ; most then save records into the live repositories and wait for the open screen to
// follow. Actions go through objectNames, and results are read both from items and from the
// repositories. What appears later is polled with QTRY_ macros, and what must already hold is
// checked at once.
class TestProjectsScreen : public QObject {
    Q_OBJECT

private slots:
    // Not "zelvant": the sync engine tries the (absent) server after every change and says so.
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init();
    void cleanup();

    void createProjectWithANewClient();
    void statusChangedFromTheCard();
    void filterByClientThenClearAll();
    void finishedSectionOpens();
    void cardsGoTwoToARowWhenWide_data();
    void cardsGoTwoToARowWhenWide();
    void cardKeepsTheClientName_data();
    void cardKeepsTheClientName();
    void formScrollBarAtTheWindowEdge_data();
    void formScrollBarAtTheWindowEdge();
    void templatePickerDeletesWithUndoAndApplies_data();
    void templatePickerDeletesWithUndoAndApplies();
    void saveAsTemplateFromTheProjectPage();
    void searchShortcutFocusesTheProjectsSearch();
    void screenshots();

private:
    // The defaults give a narrow English window. Tests that depend on direction, columns or page
    // height pass their own values.
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 900});
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    // Returns a QObject because a Qt Quick popup is not itself an item in the visual tree. The
    // tests take null to mean that the sheet has closed.
    QObject* popup(const QString& name) const { return ui_->popup(name); }
    // Once the item has its place: rows and sheets arrive laid out a frame later, sheets slide in.
    // A sheet that has finished sliding in.
    bool opened(const QString& name) const {
        // A missing sheet counts as not opened, so this can be polled from the moment of the click
        // that creates it.
        QObject* sheet = popup(name);
        return sheet && sheet->property("opened").toBool();
    }
    // The first visible item of that name inside `scope`.
    QQuickItem* inside(QQuickItem* scope, const QString& name) const {
        // A null scope gives null, so calls can be nested as inside(find(card), name) without a
        // check in between.
        return scope ? uitest::findItem(scope, name) : nullptr;
    }
    // Sets the focus directly instead of clicking, then sends keys to whatever holds the focus.
    // Existing text is kept and the new text goes on after it, which the e-mail steps of the
    // client test rely on.
    void typeInto(const QString& field, const QString& text) {
        QQuickItem* item = find(field);
        QVERIFY(item);
        item->forceActiveFocus();
        ui_->typeText(text);
    }
    void waitForPage(const QString& name) {
        // A page pushed on two loaded cores (and under Wine) has taken over 5 s to appear.
        QTRY_VERIFY_WITH_TIMEOUT(find(name), 20000);
        // The page can already be found while its transition is still running. Waiting for busy to
        // clear keeps the next click from landing on a page that is still moving.
        QQuickItem* navigator = ui_->findAny(QStringLiteral("navigator"));
        if (navigator) QTRY_VERIFY(!navigator->property("busy").toBool());
    }
    // Chooses an option by its visible label through the searchable sheet that the client filter
    // and the status filter both open.
    void pickOption(const QString& picker, const QString& label);

    // Declared before ui_ so that implicit destruction, which goes in reverse order, also takes
    // the window down before the store it runs on.
    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

// Clears warnings recorded so far, so that one test's QML problems are not counted against the
// next. The clock starts at kNow, which keeps the due dates made by project() at a known distance.
// The window is left to start().
void TestProjectsScreen::init() {
    uitest::qmlProblems().clear();
    fx_ = std::make_unique<CoreFixture>(kNow, false);
}

void TestProjectsScreen::start(const QString& language, QSize size) {
    ui_ = std::make_unique<uitest::ScreenHarness>();
    // The program runs on the fixture's store, so records saved through the repository providers
    // reach the screen under test.
    QVERIFY(ui_->startSignedIn(fx_->store(), language, size));
    // Index 1 is the projects tab. The wait that follows lets a test look for the screen's items
    // as soon as start returns.
    app().homeTab().setTab(1);
    QTRY_VERIFY(find(QStringLiteral("projectsScreen")));
}

// The window goes first because it runs on the fixture's store. The warnings are checked last, so
// that those raised while the window is torn down fail the test too.
void TestProjectsScreen::cleanup() {
    ui_.reset();
    fx_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

void TestProjectsScreen::pickOption(const QString& picker, const QString& label) {
    QVERIFY(ui_->clickWhenSettled(picker));
    QTRY_VERIFY(opened(QStringLiteral("searchableSheet")));
    QQuickItem* list = find(QStringLiteral("searchableList"));
    QVERIFY(list);
    // Rows are named by index from 0, so the first missing name ends the search. At most 20 rows
    // are looked at, which means the wanted label has to be among the first rows of the list.
    for (int i = 0; i < 20; ++i) {
        QQuickItem* option = inside(list, QStringLiteral("searchOption_%1").arg(i));
        if (!option) break;
        // The label may be the row's own text or the "label" entry of its model data, so both are
        // compared. The match is exact, not by prefix.
        if (option->property("text").toString() == label ||
            option->property("modelData").toMap().value(QStringLiteral("label")).toString() ==
                label) {
            // The row was found by walking the list, not through clickWhenSettled, so the event
            // loop runs briefly to let the layout finish before the click is aimed.
            QTest::qWait(20);
            ui_->click(option);
            // Returning only once the sheet is gone keeps it from covering whatever the caller
            // clicks next.
            QTRY_VERIFY(!popup(QStringLiteral("searchableSheet")));
            return;
        }
    }
    // Reached only when no row matched; the label in the message shows which choice was missing.
    QFAIL(qPrintable(QStringLiteral("no option ") + label));
}

void TestProjectsScreen::createProjectWithANewClient() {
    start(QStringLiteral("en"), {520, 1700});  // the whole page without scrolling
    QVERIFY(find(QStringLiteral("projectsEmpty")));
    QVERIFY(find(QStringLiteral("projectsSearch")));  // the search stays above the empty state
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectsAdd")));
    waitForPage(QStringLiteral("projectFormScreen"));
    QVERIFY(find(QStringLiteral("projectFromTemplate")));

    // No title: refused, marked under the field, said in a toast.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectSave")));
    QTRY_VERIFY(find(QStringLiteral("projectTitleError")));
    QCOMPARE(ui().snackHost().message(),
             Localization::instance().t(QStringLiteral("validation.title_required")));
    // The refused save must leave the repository untouched, not just show the error.
    QVERIFY(projectsRepoProvider().items()->empty());

    // Typing a title is enough to remove the error; no second save is needed for that.
    typeInto(QStringLiteral("projectTitleField"), QStringLiteral("Logo"));
    QVERIFY(!find(QStringLiteral("projectTitleError")));

    // A client added on the spot becomes the chosen one.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectAddClient")));
    QTRY_VERIFY(opened(QStringLiteral("clientFormSheet")));
    // The sheet gives its name field the focus by itself, and this wait checks it. The name is
    // then typed without typeInto, so it would go elsewhere if the focus had not arrived.
    QTRY_VERIFY(find(QStringLiteral("clientNameField"))->hasActiveFocus());
    ui_->typeText(QStringLiteral("Sara"));
    // This address has no dot after the @, so the save is refused with a toast, the sheet stays
    // open and no client is stored.
    typeInto(QStringLiteral("clientEmailField"), QStringLiteral("sara@example"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientSave")));
    QTRY_COMPARE(ui().snackHost().message(),
                 Localization::instance().t(QStringLiteral("validation.email_invalid")));
    QVERIFY(clientsRepoProvider().items()->empty());
    typeInto(QStringLiteral("clientEmailField"), QStringLiteral(".ir"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientSave")));
    QTRY_VERIFY(!popup(QStringLiteral("clientFormSheet")));
    QCOMPARE(clientsRepoProvider().items()->size(), 1);
    // A copy of the stored client, kept so that its uuid can be compared with the one the saved
    // project refers to.
    const Client sara = (*clientsRepoProvider().items())[0];
    QCOMPARE(sara.email, QStringLiteral("sara@example.ir"));
    QCOMPARE(find(QStringLiteral("projectClientPicker"))->property("text").toString(),
             QStringLiteral("Sara"));

    // Hourly, with its rate; the fixed amount typed before is not kept.
    typeInto(QStringLiteral("projectBudgetAmount"), QStringLiteral("9000"));
    // Switches the budget from a fixed amount to an hourly rate. The form then swaps one field for
    // the other, so the old field must be gone as well as the new one present.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("sheetTab_1")));
    QTRY_VERIFY(find(QStringLiteral("projectHourlyRate")));
    QVERIFY(!find(QStringLiteral("projectBudgetAmount")));
    typeInto(QStringLiteral("projectHourlyRate"), QStringLiteral("250000"));
    // The field groups the digits for display, while the project saved below holds the plain
    // number 250000.
    QCOMPARE(find(QStringLiteral("projectHourlyRate"))->property("text").toString(),
             QStringLiteral("250,000"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectSave")));
    QTRY_VERIFY(!find(QStringLiteral("projectFormScreen")));

    QCOMPARE(projectsRepoProvider().items()->size(), 1);
    const Project p = (*projectsRepoProvider().items())[0];
    QCOMPARE(p.title, QStringLiteral("Logo"));
    QCOMPARE(p.clientUuid, std::optional<QString>(sara.uuid));
    QCOMPARE(p.budgetType, BudgetType::hourly);
    QCOMPARE(p.hourlyRate, 250000);
    // The 9000 typed before the switch must not survive in a project billed by the hour.
    QCOMPARE(p.budgetAmount, 0);
    // Nothing in this test touches the prepayment, so 30 is what a project made through the form
    // starts with.
    QCOMPARE(p.prepaymentPercent, 30);
    // The list is shown again once the form has closed, and its card carries the name of the
    // client made along the way.
    QTRY_VERIFY(find(QStringLiteral("project-") + p.uuid));
    QCOMPARE(inside(find(QStringLiteral("project-") + p.uuid), QStringLiteral("projectClient"))
                 ->property("text")
                 .toString(),
             QStringLiteral("Sara"));
}

void TestProjectsScreen::statusChangedFromTheCard() {
    start();
    // Saved after the screen is up, so the card appears only if the list follows changes in the
    // repository.
    projectsRepoProvider().save(project(1, QStringLiteral("Site")));
    const QString uuid = testUuid(1);
    QTRY_VERIFY(find(QStringLiteral("project-") + uuid));
    QVERIFY(!find(QStringLiteral("projectsFinishedHeader")));

    // The current status again: nothing saved.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectStatus-") + uuid));
    QTRY_VERIFY(opened(QStringLiteral("projectStatusSheet")));
    // The mark for the current status must sit on the active option and be absent from another
    // one, so both sides are checked.
    QVERIFY(inside(find(QStringLiteral("statusOption_active")), QStringLiteral("statusCurrent")));
    QVERIFY(!inside(find(QStringLiteral("statusOption_done")), QStringLiteral("statusCurrent")));
    // Keeps the list as handed out before the tap. Comparing it with the list handed out after the
    // sheet closes shows that picking the current status changed nothing.
    const auto before = projectsRepoProvider().items();
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("statusOption_active")));
    QTRY_VERIFY(!popup(QStringLiteral("projectStatusSheet")));
    QCOMPARE(projectsRepoProvider().items(), before);

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectStatus-") + uuid));
    QTRY_VERIFY(opened(QStringLiteral("projectStatusSheet")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("statusOption_done")));
    // The project is read from the repository again on each try, so the check waits for the save
    // itself and not for the look of the card.
    QTRY_COMPARE(projectsRepoProvider().byUuid(uuid)->status, ProjectStatus::done);
    // Finished now: under the collapsed header.
    QTRY_VERIFY(find(QStringLiteral("projectsFinishedHeader")));
    QVERIFY(!find(QStringLiteral("project-") + uuid));
}

void TestProjectsScreen::filterByClientThenClearAll() {
    start();
    // The first client owns projects 1 (active) and 3 (done), the second owns project 2. Filtering
    // by the first must therefore hide 2 and show both others.
    clientsRepoProvider().save(client(10, QStringLiteral("Sara"), QStringLiteral("Nilgoon")));
    clientsRepoProvider().save(client(11, QStringLiteral("Omid")));
    projectsRepoProvider().save(
        project(1, QStringLiteral("Sara's site"), ProjectStatus::active, testUuid(10)));
    projectsRepoProvider().save(
        project(2, QStringLiteral("Omid's app"), ProjectStatus::active, testUuid(11)));
    projectsRepoProvider().save(
        project(3, QStringLiteral("Sara's old logo"), ProjectStatus::done, testUuid(10)));
    QTRY_VERIFY(find(QStringLiteral("project-") + testUuid(2)));
    QVERIFY(find(QStringLiteral("projectsFinishedHeader")));

    pickOption(QStringLiteral("projectsClientFilter"), QStringLiteral("Sara"));
    // The disappearance of the other client's card is the sign that the filter has taken effect;
    // after it the remaining cards can be checked without waiting.
    QTRY_VERIFY(!find(QStringLiteral("project-") + testUuid(2)));
    QVERIFY(find(QStringLiteral("project-") + testUuid(1)));
    // Filtering lists the finished match inline, with no header.
    QVERIFY(find(QStringLiteral("project-") + testUuid(3)));
    QVERIFY(!find(QStringLiteral("projectsFinishedHeader")));

    // Added on top of the client filter. No project here is paused, so the two together leave
    // nothing and the no-match state appears.
    pickOption(QStringLiteral("projectsStatusFilter"),
               Localization::instance().t(QStringLiteral("projects.status_paused")));
    QTRY_VERIFY(find(QStringLiteral("projectsNoMatch")));
    // One action clears both filters: the other client's card returns, and the texts of both
    // pickers go back to their "all" wording.
    ui_->click(inside(find(QStringLiteral("projectsNoMatch")), QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(find(QStringLiteral("project-") + testUuid(2)));
    QVERIFY(find(QStringLiteral("projectsFinishedHeader")));
    QCOMPARE(find(QStringLiteral("projectsClientFilter"))->property("text").toString(),
             Localization::instance().t(QStringLiteral("reports.all_clients")));
    QCOMPARE(find(QStringLiteral("projectsStatusFilter"))->property("text").toString(),
             Localization::instance().t(QStringLiteral("common.all")));

    // The filtered client is deleted: the filter goes and every project shows again.
    pickOption(QStringLiteral("projectsClientFilter"), QStringLiteral("Omid"));
    QTRY_VERIFY(!find(QStringLiteral("project-") + testUuid(1)));
    clientsRepoProvider().remove(testUuid(11));
    QTRY_VERIFY(find(QStringLiteral("project-") + testUuid(1)));
    QCOMPARE(find(QStringLiteral("projectsClientFilter"))->property("text").toString(),
             Localization::instance().t(QStringLiteral("reports.all_clients")));
}

void TestProjectsScreen::finishedSectionOpens() {
    start(QStringLiteral("fa"));
    // One active, one done and one canceled project. Done and canceled both count as finished,
    // hence the 2 in the header, written with a Persian digit because the language is fa.
    projectsRepoProvider().save(project(1, QStringLiteral("Open one")));
    projectsRepoProvider().save(project(2, QStringLiteral("Done one"), ProjectStatus::done));
    projectsRepoProvider().save(project(3, QStringLiteral("Dropped one"), ProjectStatus::canceled));
    QTRY_VERIFY(find(QStringLiteral("projectsFinishedHeader")));
    QCOMPARE(find(QStringLiteral("projectsFinishedText"))->property("text").toString(),
             Localization::instance().t(QStringLiteral("projects.finished_section")) +
                 QStringLiteral(" (۲)"));
    // The section starts collapsed, so its cards cannot be found until the header is clicked. The
    // header is a toggle, and a second click hides them again.
    QVERIFY(!find(QStringLiteral("project-") + testUuid(2)));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectsFinishedHeader")));
    QTRY_VERIFY(find(QStringLiteral("project-") + testUuid(2)));
    QVERIFY(find(QStringLiteral("project-") + testUuid(3)));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectsFinishedHeader")));
    QTRY_VERIFY(!find(QStringLiteral("project-") + testUuid(2)));
}

// 600 stands for one column and 1300 for two. The wide case runs in both languages because the
// pair is mirrored in Persian.
void TestProjectsScreen::cardsGoTwoToARowWhenWide_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("pair");
    QTest::newRow("narrow en") << "en" << 600 << false;
    QTest::newRow("wide en") << "en" << 1300 << true;
    QTest::newRow("wide fa") << "fa" << 1300 << true;
}

void TestProjectsScreen::cardsGoTwoToARowWhenWide() {
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(bool, pair);
    start(language, QSize(width, 900));
    // Due on 16 and 17 June and saved in the same order, so the first project comes ahead whether
    // cards go by due date or by saving.
    projectsRepoProvider().save(project(1, QStringLiteral("First"), ProjectStatus::active, {}, 1));
    projectsRepoProvider().save(project(2, QStringLiteral("Second"), ProjectStatus::active, {}, 2));
    QTRY_VERIFY(find(QStringLiteral("project-") + testUuid(2)));
    QQuickItem* first = find(QStringLiteral("project-") + testUuid(1));
    QQuickItem* second = find(QStringLiteral("project-") + testUuid(2));
    // Scene coordinates put both cards on one scale, even if they sit in different parent items.
    const QPointF a = first->mapToScene({0, 0});
    const QPointF b = second->mapToScene({0, 0});
    // In one column the second card is lower and starts at the same x.
    if (!pair) {
        QVERIFY(b.y() > a.y());
        QCOMPARE(a.x(), b.x());
        return;
    }
    QCOMPARE(a.y(), b.y());
    QCOMPARE(first->width(), second->width());
    // The first of a pair sits at the start side: left in English, right in Persian.
    QCOMPARE(a.x() < b.x(), language == QLatin1String("en"));
}

// Makes four rows, named en-520, en-1400, fa-520 and fa-1400. The wide ones leave room beside a
// centred form, where a misplaced bar would show.
void TestProjectsScreen::formScrollBarAtTheWindowEdge_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const char* language : {"en", "fa"})
        for (int width : {520, 1400})
            QTest::addRow("%s-%d", language, width) << QString::fromLatin1(language) << width;
}

// The form's scroll bar keeps to the window's end edge, off the fields, as a list's does; inside
// the page's centred frame it floated in the middle of a wide window.
void TestProjectsScreen::formScrollBarAtTheWindowEdge() {
    QFETCH(QString, language);
    QFETCH(int, width);
    start(language, QSize(width, 700));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectsAdd")));
    waitForPage(QStringLiteral("projectFormScreen"));
    QQuickItem* bar = ui_->findAny(QStringLiteral("projectFormScrollBar"));
    QVERIFY(bar);
    // Positions are read only after the bar has stopped moving; otherwise the transition of the
    // page could be measured.
    uitest::ScreenHarness::settle(bar);
    const QRectF r = uitest::sceneRect(bar);
    // Measured from the window's content, so the check holds for the width the window really got.
    const qreal windowWidth = ui_->window()->contentItem()->width();
    // The end edge is the left one in Persian and the right one in English. One pixel of slack
    // allows for fractional layout: at 1400 wide in English, a right edge from 1399 to 1401
    // passes.
    const bool rtl = language == QLatin1String("fa");
    QVERIFY2(rtl ? qAbs(r.left()) <= 1 : qAbs(r.right() - windowWidth) <= 1,
             qPrintable(QStringLiteral("scroll bar %1, window %2 wide")
                            .arg(uitest::describe(r))
                            .arg(windowWidth)));
}

void TestProjectsScreen::cardKeepsTheClientName_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::newRow("one column fa") << "fa" << 600;
    QTest::newRow("one column en") << "en" << 600;
    QTest::newRow("narrow fa") << "fa" << 420;
    QTest::newRow("wide fa") << "fa" << 1300;
    QTest::newRow("wide en") << "en" << 1300;
}

// The meta line (client · tasks · deadline) keeps a short client name whole, and a long one
// still shows its start.
void TestProjectsScreen::cardKeepsTheClientName() {
    QFETCH(QString, language);
    QFETCH(int, width);
    start(language, QSize(width, 900));
    clientsRepoProvider().save(client(10, QStringLiteral("سارا رضایی")));
    clientsRepoProvider().save(client(
        11, QStringLiteral("Nilgoon Design and Printing Studio of the Northern Districts Ltd")));
    // Due 19 days on, 4 July, while the second project is three days overdue. The deadline part of
    // the line is so tested with a coming date and a past one.
    projectsRepoProvider().save(
        project(1, QStringLiteral("طراحی هویت"), ProjectStatus::active, testUuid(10), 19));
    projectsRepoProvider().save(
        project(2, QStringLiteral("Online shop"), ProjectStatus::active, testUuid(11), -3));
    // Odd and even n alternate between the projects: n = 0 and 2 go to project 1, n = 1 and 3 to
    // project 2. As n < 2 is done, each project has one task done out of two, which fills the task
    // part of the line.
    for (int n = 0; n < 4; ++n) {
        TaskItem t(testUuid(100 + n));
        t.projectUuid = testUuid(1 + n % 2);
        t.status = n < 2 ? TaskStatus::done : TaskStatus::todo;
        tasksRepoProvider().save(t);
    }
    for (int n : {1, 2}) {
        QTRY_VERIFY(find(QStringLiteral("project-") + testUuid(n)));
        QQuickItem* card = find(QStringLiteral("project-") + testUuid(n));
        QQuickItem* name = inside(card, QStringLiteral("projectClient"));
        QVERIFY(name);
        // A width of zero means the line has not been laid out yet, and the comparisons below
        // would be about nothing.
        QTRY_VERIFY(name->width() > 0);
        // The width the full text would need without eliding. For the long name the bound is the
        // smaller of this and 80: a name needing 400 must get at least 80, one needing 60 must get
        // all 60.
        const qreal whole = name->property("implicitWidth").toReal();
        if (n == 1) {
            QVERIFY2(!name->property("truncated").toBool(),
                     qPrintable(QStringLiteral("%1 of %2").arg(name->width()).arg(whole)));
        } else {
            // At least a few words of it, never squeezed to an ellipsis alone.
            QVERIFY2(name->width() >= std::min<qreal>(whole, 80),
                     qPrintable(QStringLiteral("%1 of %2").arg(name->width()).arg(whole)));
        }
        // Holds for both cards: a long client name may give way, but it must not push the deadline
        // into an ellipsis.
        QVERIFY(!inside(card, QStringLiteral("projectDeadline"))->property("truncated").toBool());
    }
}

void TestProjectsScreen::templatePickerDeletesWithUndoAndApplies_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 520;
    QTest::newRow("wide: the toast's action beside the sheet") << 1500;
}

void TestProjectsScreen::templatePickerDeletesWithUndoAndApplies() {
    QFETCH(int, width);
    start(QStringLiteral("en"), {width, 1000});
    ProjectTemplate t(testUuid(50));
    t.name = QStringLiteral("Logo pack");
    // A retainer differs from the fixed amount a new form shows, so applying the template has to
    // change the visible fields as well as fill them.
    t.budgetType = BudgetType::retainer;
    t.monthlyFee = 1500000;
    t.scope = QStringLiteral("Two logos a month");
    projectTemplatesRepoProvider().save(t);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectsAdd")));
    waitForPage(QStringLiteral("projectFormScreen"));
    // Typed before the template is applied, to show at the end that a text the user wrote is kept
    // while the empty scope is filled in.
    typeInto(QStringLiteral("projectDescriptionField"), QStringLiteral("my words"));

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectFromTemplate")));
    QTRY_VERIFY(opened(QStringLiteral("templatePickerSheet")));
    QTRY_VERIFY(find(QStringLiteral("template-") + t.uuid));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("templateDelete-") + t.uuid));
    // Deleting asks for confirmation first; the template leaves the list only after that second
    // click.
    QTRY_VERIFY(find(QStringLiteral("confirmAction")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!find(QStringLiteral("template-") + t.uuid));
    // It was the only template, so the open picker turns to its empty state, and the toast that
    // offers the undo comes up.
    QTRY_VERIFY(find(QStringLiteral("templatesEmpty")));
    QTRY_VERIFY(ui().snackHost().showing());
    // The toast's Undo, tapped over the open picker, is the toast's: the picker stays.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("toastAction")));
    QTRY_VERIFY(find(QStringLiteral("template-") + t.uuid));  // back in the open picker
    QVERIFY(opened(QStringLiteral("templatePickerSheet")));

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("template-") + t.uuid));
    QTRY_VERIFY(!popup(QStringLiteral("templatePickerSheet")));
    // The toast may still hold the earlier message for a moment, so the new text is waited for.
    QTRY_COMPARE(ui().snackHost().message(),
                 Localization::instance().t(QStringLiteral("projects.template_applied"),
                                            {{QStringLiteral("name"), t.name}}));
    QTRY_VERIFY(find(QStringLiteral("projectMonthlyFee")));
    QCOMPARE(find(QStringLiteral("projectMonthlyFee"))->property("text").toString(),
             QStringLiteral("1,500,000"));
    // The form has switched to the retainer: the hint and the monthly fee are there, and the due
    // date is not offered.
    QVERIFY(find(QStringLiteral("projectRetainerHint")));
    QVERIFY(!find(QStringLiteral("projectDueDate")));
    QCOMPARE(find(QStringLiteral("projectDescriptionField"))->property("text").toString(),
             QStringLiteral("my words"));
    QCOMPARE(find(QStringLiteral("projectScopeField"))->property("text").toString(), t.scope);
}

void TestProjectsScreen::saveAsTemplateFromTheProjectPage() {
    start();
    Project p = project(1, QStringLiteral("Shop"));
    // The budget type is left at its default, which uses the fixed amount. The value should reach
    // the template and, later, the edit form as "7,000,000".
    p.budgetAmount = 7000000;
    projectsRepoProvider().save(p);
    QTRY_VERIFY(find(QStringLiteral("project-") + p.uuid));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("project-") + p.uuid));
    waitForPage(QStringLiteral("projectDetailScreen"));
    // A failed check inside waitForPage returns only from that helper, so the test asks for the
    // result itself and stops here instead of clicking on a page that never came.
    if (QTest::currentTestFailed()) return;
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectDetailMenu")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectDetailSaveTemplate")));
    QTRY_VERIFY(opened(QStringLiteral("templateSaveSheet")));
    // The name is prefilled with the project's title, and the template is saved under it without
    // any typing.
    QCOMPARE(find(QStringLiteral("templateNameField"))->property("text").toString(),
             QStringLiteral("Shop"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("templateSave")));
    QTRY_VERIFY(!popup(QStringLiteral("templateSaveSheet")));
    QTRY_COMPARE(ui().snackHost().message(),
                 Localization::instance().t(QStringLiteral("projects.template_saved")));
    const auto list = projectTemplatesRepoProvider().items();
    QCOMPARE(list->size(), 1);
    QCOMPARE((*list)[0].name, QStringLiteral("Shop"));
    QCOMPARE((*list)[0].budgetAmount, 7000000);

    // The page's edit opens the project page on it; back returns.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectDetailEdit")));
    waitForPage(QStringLiteral("projectFormScreen"));
    if (QTest::currentTestFailed()) return;
    // Applying a template is offered for a new project, as the create test checks, but not when an
    // existing one is edited.
    QVERIFY(!find(QStringLiteral("projectFromTemplate")));
    QCOMPARE(find(QStringLiteral("projectTitleField"))->property("text").toString(),
             QStringLiteral("Shop"));
    QCOMPARE(find(QStringLiteral("projectBudgetAmount"))->property("text").toString(),
             QStringLiteral("7,000,000"));
}

void TestProjectsScreen::searchShortcutFocusesTheProjectsSearch() {
    start();
    projectsRepoProvider().save(project(1, QStringLiteral("Site")));
    ui_->key(Qt::Key_F, Qt::ControlModifier);
    // The focus is held by the text input inside the search field, not by the field itself, so
    // that inner item is fetched through its property.
    auto* input = find(QStringLiteral("projectsSearch"))->property("input").value<QQuickItem*>();
    QTRY_VERIFY(input->hasActiveFocus());
    // Matches no title, so the no-match state proves that the keys went to the search and that it
    // filters.
    ui_->typeText(QStringLiteral("zzz"));
    QTRY_VERIFY(find(QStringLiteral("projectsNoMatch")));
}

void TestProjectsScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_PROJECTS_SHOTS");
    // Without the folder the test is reported as skipped, so ordinary runs write no files.
    if (dir.isEmpty()) QSKIP("set ZELVANT_PROJECTS_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    start(QStringLiteral("fa"), {1280, 860});
    clientsRepoProvider().save(
        client(10, QStringLiteral("سارا رضایی"), QStringLiteral("استودیو نیلگون")));
    clientsRepoProvider().save(client(11, QStringLiteral("Omid Karimi")));
    // The four projects differ in status, client, budget type and due date: due in two days, three
    // days overdue, no due date at all, and finished.
    Project a = project(1, QStringLiteral("طراحی هویت بصری نیلگون"), ProjectStatus::active,
                        testUuid(10), 2);
    a.budgetAmount = 45000000;
    Project b = project(2, QStringLiteral("Online shop"), ProjectStatus::review, testUuid(11), -3);
    b.budgetType = BudgetType::hourly;
    b.hourlyRate = 350000;
    Project c = project(3, QStringLiteral("پشتیبانی ماهانه سایت"), ProjectStatus::lead);
    c.budgetType = BudgetType::retainer;
    c.monthlyFee = 8000000;
    c.dueDate.reset();
    Project d = project(4, QStringLiteral("Old brochure"), ProjectStatus::done, testUuid(11));
    for (const Project& p : {a, b, c, d}) projectsRepoProvider().save(p);
    // Two of the five tasks are done, which gives the first project partial progress.
    for (int n = 0; n < 5; ++n) {
        TaskItem t(testUuid(100 + n));
        t.projectUuid = a.uuid;
        t.status = n < 2 ? TaskStatus::done : TaskStatus::todo;
        tasksRepoProvider().save(t);
    }
    TimeEntry e(testUuid(200));
    e.projectUuid = b.uuid;
    // An hour and a half of tracked time on the hourly project.
    e.durationSeconds = 5400;
    timeEntriesRepoProvider().save(e);
    PaymentRecord pay(testUuid(300));
    pay.projectUuid = a.uuid;
    // A third of the project's budget of 45,000,000.
    pay.amount = 15000000;
    pay.date = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
    paymentRecordsRepoProvider().save(pay);
    ProjectTemplate t(testUuid(50));
    t.name = QStringLiteral("بستهٔ لوگو");
    t.budgetType = BudgetType::hourly;
    t.hourlyRate = 500000;
    t.revisionsIncluded = 3;
    projectTemplatesRepoProvider().save(t);

    // The pause lets slides and fades finish, as the picture is grabbed from the window as it
    // stands. A file that cannot be written fails the test.
    const auto shot = [&](const QString& name) {
        QTest::qWait(350);
        QVERIFY(ui_->window()->grabWindow().save(dir + u'/' + name + QStringLiteral(".png")));
    };
    // Two languages, two themes and two sizes make eight passes over the same window. Each pass
    // must therefore end back on the list with no sheet open and no filter set, or the next one
    // starts in the wrong place.
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        Localization::instance().setLanguage(lang);
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            app().themeMode().setByName(theme);
            for (const auto& [size, w, h] :
                 {std::tuple{"wide", 1280, 860}, std::tuple{"narrow", 520, 900}}) {
                // For example "-wide-light-fa", so the first list picture is saved as
                // list-wide-light-fa.png.
                const QString suffix =
                    QStringLiteral("-%1-%2-%3").arg(QString::fromLatin1(size), theme, lang);
                ui_->window()->resize(w, h);
                app().homeTab().setTab(1);
                QTRY_VERIFY(find(QStringLiteral("projectsScreen")));
                QQuickItem* header = find(QStringLiteral("projectsFinishedHeader"));
                // A click on the header toggles the section, so it is made only while the finished
                // card is hidden. Without this test a later pass would close a section left open
                // by the one before.
                if (header && !find(QStringLiteral("project-") + d.uuid)) ui_->click(header);
                shot(QStringLiteral("list") + suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectStatus-") + a.uuid));
                QTRY_VERIFY(opened(QStringLiteral("projectStatusSheet")));
                shot(QStringLiteral("status") + suffix);
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!popup(QStringLiteral("projectStatusSheet")));
                pickOption(QStringLiteral("projectsStatusFilter"),
                           Localization::instance().t(QStringLiteral("projects.status_paused")));
                shot(QStringLiteral("nomatch") + suffix);
                // Clears the status filter again; while it is set no card is shown, and the loop
                // below needs to click three of them.
                ui_->click(inside(find(QStringLiteral("projectsNoMatch")),
                                  QStringLiteral("emptyStateAction")));
                QTRY_VERIFY(find(QStringLiteral("project-") + a.uuid));
                // One project for each budget type, which also makes the three file names differ.
                // The finished project is left out because it has the same type as the first.
                for (const Project& p : {a, b, c}) {
                    // Through the project's page, as the program gets there.
                    QVERIFY(ui_->clickWhenSettled(QStringLiteral("project-") + p.uuid));
                    waitForPage(QStringLiteral("projectDetailScreen"));
                    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectDetailEdit")));
                    waitForPage(QStringLiteral("projectFormScreen"));
                    shot(QStringLiteral("form-") + ProjectWords::budgetTypeName(p.budgetType) +
                         suffix);
                    // Escape goes back one page at a time, from the form to the details and then
                    // to the list. Each step is waited for, so that the second key reaches the
                    // page it is meant for.
                    ui_->key(Qt::Key_Escape);
                    waitForPage(QStringLiteral("projectDetailScreen"));
                    ui_->key(Qt::Key_Escape);
                    QTRY_VERIFY(!find(QStringLiteral("projectDetailScreen")));
                }
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectsAdd")));
                waitForPage(QStringLiteral("projectFormScreen"));
                shot(QStringLiteral("form-new") + suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectFromTemplate")));
                QTRY_VERIFY(opened(QStringLiteral("templatePickerSheet")));
                shot(QStringLiteral("templates") + suffix);
                // Closes only the picker. The form stays open beneath it and is used for the
                // client sheet next.
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!popup(QStringLiteral("templatePickerSheet")));
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectAddClient")));
                QTRY_VERIFY(opened(QStringLiteral("clientFormSheet")));
                shot(QStringLiteral("client") + suffix);
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!popup(QStringLiteral("clientFormSheet")));
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!find(QStringLiteral("projectFormScreen")));
            }
        }
    }
    // The empty tab.
    for (const Project& p : {a, b, c, d}) projectsRepoProvider().remove(p.uuid);
    // With the projects removed, the tab is taken in the light theme only and at the size the last
    // pass left, 520 by 900.
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        Localization::instance().setLanguage(lang);
        app().themeMode().setByName(QStringLiteral("light"));
        app().homeTab().setTab(1);
        QTRY_VERIFY(find(QStringLiteral("projectsScreen")));
        shot(QStringLiteral("empty-") + lang);
    }
}

// Supplies main(), which creates the application and runs the slots. The moc file is included
// after it because a Q_OBJECT class defined in a source file needs its generated code in the same
// translation unit.
QTEST_MAIN(TestProjectsScreen)
#include "tst_projects_screen.moc"
