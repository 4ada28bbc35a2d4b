// The accessibility tree of each main screen, as the platform layer hands it to screen readers
// (AT-SPI on Linux, UI Automation on Windows both read these QAccessibleInterface objects): every
// control a reader stops on has a name, every toggle says that it toggles, and a field holds no
// button it does not show. Prints the count of named controls per screen.
#include "app_context.h"
#include "nav/home_nav.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <functional>

// Refers to the plugin class by name, so a static link keeps the QML module and the engine can
// import it.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

const QDate kToday(2025, 6, 15);
// Noon in the local zone on the day that seedOneOfEach() dates its records from. The seeded task,
// due at 17:00, is therefore still five hours ahead.
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Gives the lists something to show, since checkRows() finds nothing to check in an empty one. The
// records refer to each other by uuid: the project and the invoice name client 6, and the task
// names project 5. The repositories read the store on first use, so it has to be open before this
// runs.
void seedOneOfEach() {
    Client c(testUuid(6));
    c.name = QStringLiteral("سارا رضایی");
    c.phone = QStringLiteral("09123456789");
    clientsRepoProvider().save(c);
    Project project(testUuid(5));
    project.title = QStringLiteral("Bakery site");
    project.clientUuid = testUuid(6);
    projectsRepoProvider().save(project);
    TaskItem t(testUuid(1));
    t.title = QStringLiteral("Logo sketches");
    t.projectUuid = testUuid(5);
    t.createdAt = QDateTime(kToday.addDays(-3), QTime(9, 0));
    t.dueAt = QDateTime(kToday, QTime(17, 0));
    tasksRepoProvider().save(t);
    PaymentRecord p(testUuid(2));
    p.amount = 1200000;
    p.date = QDateTime(kToday.addDays(-1), QTime(10, 0));
    paymentRecordsRepoProvider().save(p);
    Expense e(testUuid(3));
    e.amount = 300000;
    e.date = QDateTime(kToday.addDays(-1), QTime(10, 0));
    expensesRepoProvider().save(e);
    Invoice i(testUuid(4));
    i.number = QStringLiteral("INV-1");
    i.clientUuid = testUuid(6);
    i.items = {InvoiceItem{QStringLiteral("work"), 1, 5000000}};
    i.status = InvoiceStatus::sent;
    i.issueDate = QDateTime(kToday.addDays(-5), QTime(10, 0));
    invoicesRepoProvider().save(i);
    NoteItem note(testUuid(7));
    note.title = QStringLiteral("Client meeting");
    note.body = QStringLiteral("Colours agreed.");
    note.updatedAt = QDateTime(kToday.addDays(-1), QTime(10, 0));
    notesRepoProvider().save(note);
}

// Roles a screen reader stops on and reads by name.
bool isControl(QAccessible::Role role) {
    // Roles outside this list, such as panes and plain text, need no name of their own. walk()
    // still goes through them to their children.
    switch (role) {
        case QAccessible::EditableText:
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::ListItem:
        case QAccessible::PageTab:
        case QAccessible::MenuItem:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::Link:
        case QAccessible::Cell:
            return true;
        default:
            return false;
    }
}

// A section's heading row is read by its text.
bool isHeading(QAccessible::Role role) {
    // Used for list rows only; walk() neither counts these roles nor asks them for a name.
    return role == QAccessible::Heading || role == QAccessible::StaticText;
}

// Names a node for a fault line by role, class and up to three object names from the node
// outwards, such as "Button Foo/save/toolbar". A node without an object gives "?" and no path.
QString describe(QAccessibleInterface* node) {
    QObject* o = node->object();
    QString where;
    // Ancestors without an object name are passed over and do not use up one of the three places.
    for (QObject* p = o; p && where.count(QLatin1Char('/')) < 3; p = p->parent())
        if (!p->objectName().isEmpty()) where += QLatin1Char('/') + p->objectName();
    // This form of arg() fills the three places in one go, so a percent sign inside an object name
    // is not taken for a place marker.
    return QStringLiteral("%1 %2%3").arg(
        QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role())),
        o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("?"), where);
}

// Filled by walk() and checkRows() together. Faults are gathered instead of ending the test at the
// first one, so one run lists what is wrong on the whole screen.
struct Walk {
    int named = 0;
    QStringList faults;
};

// Depth first through what is shown; a node not shown is not read and neither are its children.
void walk(QAccessibleInterface* node, Walk& out, bool insideField) {
    // Ends the branch quietly when there is no interface or its object is gone. If that happens at
    // the window itself nothing is counted, and the check on `named` at the end of the test fails.
    if (!node || !node->isValid()) return;
    const QAccessible::State state = node->state();
    const QAccessible::Role role = node->role();
    QObject* object = node->object();
    if (state.invisible) {
        // A field's reader lists its children whether shown or not.
        if (insideField && isControl(role))
            out.faults << QStringLiteral("hidden %1 inside a field").arg(describe(node));
        return;
    }
    // A disabled control is neither counted nor asked for a name, but its children are still
    // visited below.
    if (isControl(role) && !state.disabled) {
        // Qt reports no name for a password field whatever it is given; its description is read.
        const QString name =
            node->text(state.passwordEdit ? QAccessible::Description : QAccessible::Name);
        // A name made of blanks alone counts as no name.
        if (name.trimmed().isEmpty())
            out.faults << QStringLiteral("unnamed %1").arg(describe(node));
        else
            ++out.named;
        // A shown control inside a field is a fault even when it has a name; it then stands both
        // in `named` and in `faults`.
        if (insideField) out.faults << QStringLiteral("%1 inside a field").arg(describe(node));
        // The role does not tell the whole story: a plain button with `checkable` set toggles too.
        // An object without that property gives an invalid value, which reads as false.
        const bool toggles = role == QAccessible::CheckBox || role == QAccessible::RadioButton ||
                             (object && object->property("checkable").toBool());
        if (toggles && !state.checkable)
            out.faults << QStringLiteral("toggle without a state %1").arg(describe(node));
    }
    // Once below an editable text, the whole subtree counts as inside it. The field itself gets
    // its parent's value, so it is not reported for being a field.
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out, insideField || role == QAccessible::EditableText);
}

// A list's row is read as one control with a name saying what it is: the delegate, or the one
// item a wrapper (a Loader, a padding Item) holds.
void checkRows(QQuickItem* item, Walk& out) {
    // isVisible() is also false when an ancestor is hidden, so the whole branch can be left out.
    if (!item->isVisible()) return;
    // The common base class of ListView and GridView, asked for by name because it is not part of
    // Qt's public C++ headers.
    if (item->inherits("QQuickItemView")) {
        const int count = item->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* row = nullptr;
            // Gives null for an index whose delegate has not been created, such as a row far below
            // the visible part. Those rows are skipped, not reported.
            QMetaObject::invokeMethod(item, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, i));
            if (!row || !row->isVisible() || row->height() <= 0) continue;
            // Breadth first, the first shown control as tall as most of the row (a grid's row
            // holds a card per column).
            QAccessibleInterface* node = nullptr;
            // The row itself is first in the queue, so a delegate that is a control is taken
            // before anything inside it.
            QList<QQuickItem*> queue{row};
            while (!queue.isEmpty() && !node) {
                QQuickItem* at = queue.takeFirst();
                if (!at->isVisible()) continue;
                QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(at);
                // At least a quarter of the row's width and half its height. In a row of 400 by 80
                // that means 100 by 40: a 48 by 48 icon button is passed over, while a card
                // filling one of three columns, about 133 wide, is taken.
                if (candidate && (isControl(candidate->role()) || isHeading(candidate->role())) &&
                    at->width() * 4 >= row->width() && at->height() * 2 >= row->height())
                    node = candidate;
                queue << at->childItems();
            }
            // The first match decides. An outer control without a name is a fault even if
            // something inside it has one.
            if (!node || node->text(QAccessible::Name).trimmed().isEmpty())
                out.faults << QStringLiteral("row %1 of %2 without a name (%3)")
                                  .arg(i)
                                  .arg(item->objectName().isEmpty()
                                           ? QString::fromLatin1(item->metaObject()->className())
                                           : item->objectName(),
                                       node ? describe(node) : QStringLiteral("no node"));
        }
    }
    // Goes on into the rows as well, so a list nested in another list's row is checked too.
    for (QQuickItem* child : item->childItems()) checkRows(child, out);
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // What a screen reader's presence does: controls build their accessible side.
        QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        if (!platform) QSKIP("no accessibility on this platform");
        // Has to come before any screen is built, so that the controls find accessibility switched
        // on.
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
        uitest::ScreenHarness::setUpTestCase({"js"});
    }
    // The list of problems is shared by the whole program; without this, a warning from one row
    // would fail the next.
    void init() { uitest::qmlProblems().clear(); }
    void cleanup() {
        // The harness goes first because it runs on a store owned by one of the other two. A row
        // fills either fx_ or store_, and resetting the empty one does nothing. The warnings are
        // checked last, so those raised while closing count as well.
        ui_.reset();
        fx_.reset();
        store_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void everyControlNamed_data();
    void everyControlNamed();

private:
    using Reach = std::function<bool(uitest::ScreenHarness&)>;

    // The store of the signed-out rows; the signed-in ones use the store inside fx_.
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

// A test data column takes only declared metatypes. The type is spelled out because `Reach` is
// private to the class.
Q_DECLARE_METATYPE(std::function<bool(uitest::ScreenHarness&)>)

void TestAccessibility::everyControlNamed_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<QString>("shown");
    // These helpers only build the step. It runs later, inside the test, when app() belongs to
    // that row's own start. The arguments are captured by value because the helper has returned by
    // then.
    auto tab = [](int index) {
        return Reach([index](uitest::ScreenHarness&) {
            app().homeTab().setTab(index);
            return true;
        });
    };
    auto finance = [](int sub) {
        return Reach([sub](uitest::ScreenHarness&) {
            app().homeNav().toFinance(sub);
            return true;
        });
    };
    // Opens the More tab and presses one of its rows. A press that does not succeed returns false,
    // which fails the test at its call of reach().
    auto more = [](const char* row) {
        return Reach([row](uitest::ScreenHarness& ui) {
            app().homeTab().setTab(HomeTabController::kMore);
            return ui.clickWhenSettled(QString::fromLatin1(row));
        });
    };
    auto click = [](int index, const char* button) {
        return Reach([index, button](uitest::ScreenHarness& ui) {
            app().homeTab().setTab(index);
            return ui.clickWhenSettled(QString::fromLatin1(button));
        });
    };
    // `shown` is the object name that must appear before the tree is read. The three finance rows
    // are told apart by their search fields.
    const struct {
        const char* name;
        bool signedIn;
        Reach reach;
        const char* shown;
    } screens[] = {
        {"sign_in", false, [](uitest::ScreenHarness&) { return true; }, "loginScreen"},
        {"register", false,
         [](uitest::ScreenHarness& ui) {
             return ui.clickWhenSettled(QStringLiteral("registerButton"));
         },
         "registerScreen"},
        {"dashboard", true, tab(HomeTabController::kDashboard), "dashboardScreen"},
        {"projects", true, tab(HomeTabController::kProjects), "projectsScreen"},
        {"tasks", true, tab(HomeTabController::kTasks), "tasksScreen"},
        {"invoices", true, finance(0), "invoicesSearch"},
        {"incomes", true, finance(1), "incomesSearch"},
        {"expenses", true, finance(2), "expensesSearch"},
        {"more", true, tab(HomeTabController::kMore), "settingsScreen"},
        {"clients", true, more("moreClients"), "clientsScreen"},
        {"calendar", true, more("moreCalendar"), "calendarScreen"},
        {"notes", true, more("moreNotes"), "notesScreen"},
        {"reports", true, more("moreReports"), "reportsScreen"},
        {"profile", true, more("settingsProfile"), "profileScreen"},
        {"project_form", true, click(HomeTabController::kProjects, "projectsAdd"),
         "projectFormScreen"},
        {"task_form", true, click(HomeTabController::kTasks, "tasksAdd"), "taskFormSheet"},
    };
    // Sixteen screens in two languages give 32 rows. The language has to stay last in the tag,
    // because the test reads it from there.
    for (const auto& s : screens)
        for (const char* language : {"fa", "en"})
            QTest::addRow("%s_%s", s.name, language)
                << s.signedIn << s.reach << QString::fromLatin1(s.shown);
}

void TestAccessibility::everyControlNamed() {
    QFETCH(bool, signedIn);
    QFETCH(Reach, reach);
    QFETCH(QString, shown);
    // Takes the part after the last underscore, so "project_form_en" gives "en" although the
    // screen's name has an underscore too.
    const QString language =
        QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char('_'), -1);
    ui_ = std::make_unique<uitest::ScreenHarness>();
    if (signedIn) {
        fx_ = std::make_unique<CoreFixture>(kNow, false);
        QVERIFY(ui_->startSignedIn(fx_->store(), language, {900, 900}));
        // Comes after the start, when the store that the repositories read is in use.
        seedOneOfEach();
    } else {
        Localization::instance().setLanguage(language);
        store_ = std::make_unique<TempStore>(false);
        QVERIFY(ui_->startRoot(*store_));
        // Set a second time because start-up restores the language saved by an earlier run.
        Localization::instance().setLanguage(language);
    }
    QVERIFY(reach(*ui_));
    // A screen is an item of the window; a sheet is a popup.
    QTRY_VERIFY(ui_->find(shown) ||
                (ui_->popup(shown) && ui_->popup(shown)->property("opened").toBool()));
    // A sheet is not found as an item, so for it only its `opened` state and the idle navigator
    // are waited for.
    if (QQuickItem* item = ui_->find(shown)) QVERIFY(ui_->waitSettled(item));
    // In the middle of a transition the screen being left could still be shown and would be read
    // along with the new one.
    QTRY_VERIFY(ui_->navigatorIdle());

    Walk out;
    walk(QAccessible::queryAccessibleInterface(ui_->window()), out, false);
    checkRows(ui_->window()->contentItem(), out);
    // Printed before the checks, so a failing row reports its count too, such as
    // "a11y_named_tasks_fa 12 controls".
    std::printf("a11y_named_%s %d controls\n", QTest::currentDataTag(), out.named);
    std::fflush(stdout);
    QVERIFY2(out.faults.isEmpty(), qPrintable(out.faults.join(QLatin1Char('\n'))));
    // A tree with no controls has no faults either; this keeps an empty reading from passing.
    QVERIFY(out.named > 0);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
