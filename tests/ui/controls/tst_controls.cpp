// The shared controls driven offscreen through their objectNames. Every QML warning fails.
#include "app_context.h"
#include "test_support.h"
#include "ui/controls/snack_host.h"
#include "ui_context.h"
#include "ui_test_support.h"
#include "utils/haptics.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

// Loads one QML test window for each test and drives its controls with real mouse and key events.
// Controls are found by objectName, functions on the window's root are run through call(), and
// what a control reported is read back from root properties such as reports and last. Toasts are
// read from the app's SnackHost instead, which outlives the individual views. init() builds the
// store, the app context and then the engine; cleanup() removes them in the opposite order and
// checks the collected QML problems last. Tests begin in Persian, and those that need English
// switch to it themselves.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void secondToastReplacesFirst();
    void toastDefaultsAndAction();
    void tabReachesTheToastAction_data();
    void tabReachesTheToastAction();
    void capturedHostOutlivesItsView();
    void toastActionReachableOverASheet_data();
    void toastActionReachableOverASheet();
    void pickingCurrentOptionReportsNothing();
    void searchablePickerNoneAndNoMatch();
    void jalaliPickerEsfand_data();
    void jalaliPickerEsfand();
    void jalaliPickerDone();
    void gregorianPickerOutsidePersian();
    void yearMonthWidensTo1390();
    void confirmDismissedIsFalse();
    void searchDebounceAndClear();
    void copyBlankAndCopyTrimmed();
    void snackAnchorPublishesInset();
    void toastAboveChromeOnlyOnFirstPage();
    void sheetTabsReportOnlyOtherTabs();
    void moneyFieldInPersian();
    void intFieldDropsOtherCharacters();

private:
    // Starts at the window's content item, under which the toast and the contents of open sheets
    // are found too, not just the page.
    QQuickItem* find(const QString& name) const { return uitest::findItem(window_->contentItem(), name); }
    QVariant call(const char* function, const QVariantList& args = {});
    void click(QQuickItem* item);
    void typeText(const QString& text);
    // An unknown name gives an invalid QVariant, which reads as 0. A check against 0 therefore
    // means little if the name is misspelt.
    QVariant prop(const char* name) const { return window_->property(name); }

    // Declared before the engine, so plain member destruction also removes the QML before the
    // store.
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    // Not owned: it is the engine's root object and dies with the engine.
    QQuickWindow* window_ = nullptr;
};

void TestControls::initTestCase() {
    // The style has to be chosen before any QML that imports the controls is loaded; later calls
    // have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    uitest::collectQmlProblems({"js", "zelvant"});
}

void TestControls::init() {
    uitest::qmlProblems().clear();
    store_ = std::make_unique<TempStore>();
    // Sits between store and engine: the store is in place before the context, and the context
    // before any QML that may use it.
    AppContext::create();
    // The localization object is shared, so a test that switched to English would otherwise pass
    // that on to the next one.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    engine_->load(QUrl(QStringLiteral("qrc:/controls-test/Harness.qml")));
    // load() returns nothing; an empty root list is how a QML error shows here.
    QVERIFY(!engine_->rootObjects().isEmpty());
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    QVERIFY(window_);
    // Clicks and layout checks need a window that is really on screen, even with the offscreen
    // platform.
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void TestControls::cleanup() {
    // Ends a toast left by the test while the host and the window both still exist.
    ui().snackHost().dismiss();
    // Deletes the window too, so the pointer to it is cleared straight after.
    engine_.reset();
    window_ = nullptr;
    // Objects passed to deleteLater() would otherwise wait for an event loop and outlive the
    // context destroyed on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppContext::destroy();
    store_.reset();
    // Comes after the teardown, so that bindings failing on the way out are caught as well.
    QVERIFY_NO_QML_PROBLEMS();
}

// Runs a QML function of the window by name. Functions without type annotations take and return
// QVariant, so the arguments and the result are passed as that type.
QVariant TestControls::call(const char* function, const QVariantList& args) {
    QVariant result;
    // The number of arguments must match the function's own parameters, or invokeMethod does not
    // find it; hence one case per count.
    switch (args.size()) {
        case 0:
            QMetaObject::invokeMethod(window_, function, Q_RETURN_ARG(QVariant, result));
            break;
        case 1:
            QMetaObject::invokeMethod(window_, function, Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, args[0]));
            break;
        case 2:
            QMetaObject::invokeMethod(window_, function, Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]));
            break;
        // Written for three arguments; any after the third would be ignored.
        default:
            QMetaObject::invokeMethod(window_, function, Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]),
                                      Q_ARG(QVariant, args[2]));
    }
    return result;
}

// Sends the click to the window at the item's centre and not to the item, so something lying on
// top of it receives the click, as it would from a person.
void TestControls::click(QQuickItem* item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
}

// Key events carrying the text, so Persian digits arrive as typed.
void TestControls::typeText(const QString& text) {
    // One event per QChar. That suits the letters and digits used here; a character outside the
    // basic plane would be split in two.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window_, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The second toast must replace the first completely: its item, its text and its time.
void TestControls::secondToastReplacesFirst() {
    SnackHost* host = &ui().snackHost();
    call("toast", {QStringLiteral("first"), 3200});
    // A QPointer, since the host may delete this item when the next toast comes.
    QPointer<QQuickItem> first = host->toast();
    QVERIFY(first);
    QCOMPARE(host->durationMs(), 3200);
    // At least 200 of the 3200 ms must have passed; otherwise a fresh time and a leftover one
    // could not be told apart below.
    QTRY_VERIFY(host->remainingMs() < 3000);  // part of the first toast's time has gone
    const int firstLeft = host->remainingMs();
    call("toast", {QStringLiteral("second"), 3200});
    // Either outcome is accepted: the item already deleted, or still alive but hidden.
    QVERIFY(!first || !first->isVisible());  // gone at once, not after its own time
    QCOMPARE(host->message(), QStringLiteral("second"));
    QCOMPARE(host->durationMs(), 3200);
    // A restarted clock begins at 3200, well above firstLeft, which is under 3000. A clock that
    // simply ran on could not be above it.
    QVERIFY2(host->remainingMs() > firstLeft,
             "the second toast got only what was left of the first");
    // Looks at the scene itself, since the host's message alone would not reveal an old toast left
    // on screen.
    QCOMPARE(uitest::countItems(window_->contentItem(), QStringLiteral("toast")), 1);
    auto* text = find(QStringLiteral("toastMessage"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("second"));
    // Without bottom chrome the toast's bottom edge sits 12 above the window's once it settles.
    QQuickItem* toast = host->toast();
    QTRY_COMPARE(toast->y() + toast->height(), window_->height() - 12.0);
}

void TestControls::toastDefaultsAndAction() {
    SnackHost* host = &ui().snackHost();
    // A duration of 0 asks for the default. With an action the default is a constant of its own.
    call("toast", {QStringLiteral("plain"), 0});
    QCOMPARE(host->durationMs(), SnackHost::kDefaultMs);
    call("toastWithAction", {QStringLiteral("deleted")});
    QCOMPARE(host->durationMs(), SnackHost::kDefaultWithActionMs);
    auto* action = find(QStringLiteral("toastAction"));
    QVERIFY(action);
    // The toast fades in, and the click waits for that to finish.
    QTRY_COMPARE(host->toast()->opacity(), 1.0);
    click(action);
    QTRY_VERIFY(!host->showing());  // closed first, then the action ran
    // Exactly one report: the action ran, and ran once.
    QCOMPARE(prop("reports").toInt(), 1);
}

// The open column names a function of the window and arg is its argument; an empty QVariant opens
// the date sheet with no date chosen.
void TestControls::toastActionReachableOverASheet_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QVariant>("arg");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("sheet, tapped") << "openDate" << QVariant() << false;
    QTest::newRow("dialog, tapped") << "openConfirm" << QVariant(true) << false;
    QTest::newRow("sheet, Ctrl+Z") << "openDate" << QVariant() << true;
}

// A toast's action over an open sheet or dialog is the toast's: the tap (or Ctrl+Z) runs the
// undo and leaves the sheet open, instead of closing the sheet as a tap outside it.
void TestControls::toastActionReachableOverASheet() {
    QFETCH(QString, open);
    QFETCH(QVariant, arg);
    QFETCH(bool, byKey);
    SnackHost* host = &ui().snackHost();
    // The temporary byte array lives until the end of this statement, so the pointer into it holds
    // for the whole call.
    auto* sheet = qvariant_cast<QObject*>(call(open.toLatin1().constData(), {arg}));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    call("toastWithAction", {QStringLiteral("deleted")});
    QVERIFY(host->showing());
    if (byKey) {
        // Shortcuts are matched for the active window alone, so Ctrl+Z would be lost without this.
        // The tapped rows do not need it.
        if (!window_->isActive()) {
            window_->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window_));
        }
        QTest::keyClick(window_, Qt::Key_Z, Qt::ControlModifier);
    } else {
        auto* action = find(QStringLiteral("toastAction"));
        QVERIFY(action);
        QTRY_COMPARE(host->toast()->opacity(), 1.0);
        click(action);
    }
    QTRY_VERIFY(!host->showing());
    QCOMPARE(prop("reports").toInt(), 1);  // the undo, and no dismissal of the sheet
    QVERIFY(sheet->property("visible").toBool());
    // A popup stays visible while its exit transition runs, so the check above could pass for a
    // sheet on its way out; this one rejects a sheet that is closing and no longer opened.
    QVERIFY(!sheet->property("closing").toBool() || sheet->property("opened").toBool());
}

// Two starting points for the first Tab, and for the page a row where a second Tab follows in
// place of Space.
void TestControls::tabReachesTheToastAction_data() {
    QTest::addColumn<bool>("overSheet");
    QTest::addColumn<bool>("tabOn");  // a second Tab instead of taking the action
    QTest::newRow("from a field, Space takes it") << false << false;
    QTest::newRow("over a sheet, Space takes it") << true << false;
    QTest::newRow("from a field, Tab goes on") << false << true;
}

// The first Tab while a toast offers an action goes to the action, from a field as over an open
// sheet (whose own focus chain never reaches the toast); the next Tab goes on along the page.
void TestControls::tabReachesTheToastAction() {
    QFETCH(bool, overSheet);
    QFETCH(bool, tabOn);
    SnackHost* host = &ui().snackHost();
    if (!window_->isActive()) {
        window_->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window_));
    }
    QObject* sheet = nullptr;
    if (overSheet) {
        sheet = qvariant_cast<QObject*>(call("openDate", {QVariant()}));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
    } else {
        // The inner text item is where focus really sits, so the Tab starts from there.
        auto* input = find(QStringLiteral("search"))->property("input").value<QQuickItem*>();
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
    }
    call("toastWithAction", {QStringLiteral("deleted")});
    // The action disappears with its toast, so the pointer is guarded and tested before each use
    // in a wait.
    QPointer<QQuickItem> action = find(QStringLiteral("toastAction"));
    QVERIFY(action);
    QTest::keyClick(window_, Qt::Key_Tab);
    QTRY_VERIFY(action && action->hasActiveFocus());
    if (tabOn) {
        QTest::keyClick(window_, Qt::Key_Tab);
        // Moving on must not use up the offer: focus lands on some other item, the toast stays and
        // nothing has been reported.
        QTRY_VERIFY(action && !action->hasActiveFocus());
        QVERIFY(window_->activeFocusItem());
        QVERIFY(host->showing());
        QCOMPARE(prop("reports").toInt(), 0);
        return;
    }
    // Space presses the focused button, which is what makes the action usable without a pointer.
    QTest::keyClick(window_, Qt::Key_Space);
    QTRY_VERIFY(!host->showing());
    QCOMPARE(prop("reports").toInt(), 1);
    if (sheet) QVERIFY(sheet->property("visible").toBool());
}

// A target captured while a view is on screen must still be able to show its toast after that view
// is deleted, as happens when a page deletes its record and closes.
void TestControls::capturedHostOutlivesItsView() {
    // The created item belongs to the caller, so the test can delete it at the moment it needs.
    QQmlComponent component(engine_.get());
    component.setData("import QtQuick; Item {}", QUrl());
    auto* view = qobject_cast<QQuickItem*>(component.create());
    QVERIFY(view);
    view->setParentItem(window_->contentItem());
    SnackHost* host = &ui().snackHost();
    // Above the chrome when asked, whatever page it is on.
    SnackTarget* target = host->capture(view, true);
    QVERIFY(target);
    QVERIFY(target->aboveChrome());
    // From here on the target has to manage without the view it was captured from.
    delete view;
    // The chrome takes up 64 at the bottom and the toast keeps its gap of 12 above that, so its
    // lower edge settles 76 above the window's.
    host->publishInset(64);
    target->show(QStringLiteral("undo?"));
    QVERIFY(host->showing());
    QQuickItem* toast = host->toast();
    QTRY_COMPARE(toast->y() + toast->height(), window_->height() - 64 - 12.0);
    host->publishInset(0);
    // capture() hands over a target that the caller deletes; further down, the same is left to
    // unique_ptr.
    delete target;
    // A view that is not shown has no overlay: nothing to capture.
    QQuickItem loose;
    QVERIFY(!host->capture(&loose));
}

// Opens one picker four times and counts reports: the current option gives none, another option
// gives one, and Escape or a tap outside adds nothing.
void TestControls::pickingCurrentOptionReportsNothing() {
    auto* picker = find(QStringLiteral("picker"));
    click(picker);
    // The picker holds its open sheet in this property and sets it back to null once closed, which
    // the waits below use as the sign of closing.
    QObject* sheet = qvariant_cast<QObject*>(picker->property("sheet"));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    auto* list = find(QStringLiteral("optionList"));
    QVERIFY(list);
    // The current option (index 6) is the third row: (6 - 2) x 48.
    QCOMPARE(list->property("contentY").toReal(), 192.0);
    // Option 6 is already chosen, so the sheet closes but no change is reported.
    click(find(QStringLiteral("option_6")));
    QTRY_VERIFY(picker->property("sheet").value<QObject*>() == nullptr);
    QCOMPARE(prop("reports").toInt(), 0);

    click(picker);
    // Read again at each opening, because the earlier pointer may refer to a sheet that has been
    // deleted.
    sheet = qvariant_cast<QObject*>(picker->property("sheet"));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    click(find(QStringLiteral("option_7")));
    QTRY_COMPARE(prop("reports").toInt(), 1);
    QCOMPARE(prop("last").toString(), QStringLiteral("o7"));

    // Escape dismisses without a report.
    click(picker);
    sheet = qvariant_cast<QObject*>(picker->property("sheet"));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY(picker->property("sheet").value<QObject*>() == nullptr);
    QCOMPARE(prop("reports").toInt(), 1);

    // So does a tap outside the sheet.
    click(picker);
    sheet = qvariant_cast<QObject*>(picker->property("sheet"));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    // Near the window's top left corner, a spot the sheet does not cover.
    QTest::mouseClick(window_, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(picker->property("sheet").value<QObject*>() == nullptr);
    QCOMPARE(prop("reports").toInt(), 1);
}

// Filters a list in which one option stands for no choice, and checks that this option survives a
// search and can be picked.
void TestControls::searchablePickerNoneAndNoMatch() {
    auto* picker = find(QStringLiteral("clientPicker"));
    QCOMPARE(picker->property("text").toString(), QStringLiteral("Sara Karimi"));
    click(picker);
    QObject* sheet = qvariant_cast<QObject*>(picker->property("sheet"));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    auto* list = find(QStringLiteral("searchableList"));
    // The option for no choice and two clients.
    QCOMPARE(list->property("count").toInt(), 3);
    QVERIFY(!find(QStringLiteral("searchNoMatch")));

    // The page's own search field also has a searchInput, so the lookup starts inside the sheet.
    auto* input = uitest::findItem(qvariant_cast<QQuickItem*>(sheet->property("contentItem")),
                           QStringLiteral("searchInput"));
    QVERIFY(input);
    QTRY_VERIFY(input->hasActiveFocus());  // the sheet's search field takes the keys at once
    typeText(QStringLiteral("zzz"));
    QTRY_VERIFY(find(QStringLiteral("searchNoMatch")));
    QCOMPARE(list->property("count").toInt(), 1);  // the none-valued option stays
    QVERIFY(find(QStringLiteral("searchOption_0")));

    // Persian-aware matching: the subtitle counts too.
    QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has selected "zzz", so this replaces it. Two rows remain: the option for no choice
    // and the one client that matches.
    typeText(QStringLiteral("nila"));
    QTRY_COMPARE(list->property("count").toInt(), 2);
    QVERIFY(!find(QStringLiteral("searchNoMatch")));

    // Picking the none-valued option is a change from u1.
    click(find(QStringLiteral("searchOption_0")));
    QTRY_COMPARE(prop("reports").toInt(), 1);
    // A QML null arrives as a variant that holds a null, and undefined as an invalid one; either
    // counts as no choice.
    QVERIFY(prop("last").isNull() || !prop("last").isValid());
}

// The blanks are the empty cells before day 1 in a week that begins on Saturday: a Wednesday has
// four days ahead of it, a Tuesday three.
void TestControls::jalaliPickerEsfand_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("blanks");
    QTest::newRow("1403 leap") << 1403 << 30 << 4;  // 1 Esfand 1403: Wednesday
    QTest::newRow("1402") << 1402 << 29 << 3;       // 1 Esfand 1402: Tuesday
}

void TestControls::jalaliPickerEsfand() {
    QFETCH(int, year);
    QFETCH(int, days);
    QFETCH(int, blanks);
    // The window's function turns a Jalali date into a date value. Day 10 is in both months, so
    // only the year decides the layout.
    const QVariant initial = call("jalaliDate", {year, 12, 10});
    auto* sheet = qvariant_cast<QObject*>(call("openDate", {initial}));
    QVERIFY(sheet);
    QCOMPARE(sheet->objectName(), QStringLiteral("jalaliPickerSheet"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    QCOMPARE(sheet->property("shownMonth").toInt(), 12);
    // Counted over the whole window, which works because the cells of a single month are present.
    QCOMPARE(uitest::countItems(window_->contentItem(), QStringLiteral("blankCell")), blanks);
    QVERIFY(find(QStringLiteral("dayCell_%1").arg(days)));
    // The day after the last must be missing: no 30 in 1402 and no 31 in 1403.
    QVERIFY(!find(QStringLiteral("dayCell_%1").arg(days + 1)));
    // The month header reads the Persian month name and year in Persian digits.
    const QString header = find(QStringLiteral("monthHeader"))->property("text").toString();
    // Both years have a 4 in them, so looking for the Persian digit four (U+06F4) serves the two
    // rows alike.
    QVERIFY2(header.startsWith(QStringLiteral("اسفند ")) && header.contains(QChar(0x06F0 + 4)),
             qPrintable(header));
    // The end-side arrow moves on: Esfand to Farvardin of the next year.
    click(find(QStringLiteral("monthForward")));
    QCOMPARE(sheet->property("shownMonth").toInt(), 1);
    // Going on from month 12 wraps to month 1 and takes the year along, so 1403 becomes 1404.
    QCOMPARE(sheet->property("shownYear").toInt(), year + 1);
    // Unlike the option picker, the date sheet does report when dismissed: once, with an empty
    // value.
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(prop("reports").toInt(), 1);
    QVERIFY(!prop("last").isValid() || prop("last").isNull());
}

// Choosing a day and confirming it are separate steps: the day enables the button, and the button
// sends the report.
void TestControls::jalaliPickerDone() {
    auto* sheet = qvariant_cast<QObject*>(call("openDate", {QVariant()}));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    auto* done = find(QStringLiteral("dateDone"));
    QVERIFY(!done->isEnabled());  // nothing selected on the current month
    // Day 15 is in every month, so the test works whatever month is current.
    click(find(QStringLiteral("dayCell_15")));
    QVERIFY(done->isEnabled());
    QVERIFY(sheet->property("opened").toBool());  // selecting does not close
    click(done);
    QTRY_COMPARE(prop("reports").toInt(), 1);
    // Brought to local time first, since the value may come back from QML in UTC, where midnight
    // would be another hour or even another day.
    const QDateTime picked = prop("last").toDateTime().toLocalTime();
    QCOMPARE(picked.time(), QTime(0, 0));
    // The expected date is built from the month the sheet shows, so it does not depend on the day
    // of the run.
    const int month = sheet->property("shownMonth").toInt();
    QCOMPARE(
        picked,
        call("jalaliDate", {sheet->property("shownYear"), month, 15}).toDateTime().toLocalTime());
}

// The same openDate call gives a different calendar once the language is not Persian. The date
// asked for, May 2010, lies before the range and is moved to January 2015.
void TestControls::gregorianPickerOutsidePersian() {
    Localization::instance().setLanguage(QStringLiteral("en"));
    auto* sheet =
        qvariant_cast<QObject*>(call("openDate", {QDateTime(QDate(2010, 5, 5), QTime())}));
    QVERIFY(sheet);
    QCOMPARE(sheet->objectName(), QStringLiteral("gregorianPickerSheet"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    // Clamped to the first month of the range, whose back arrow is off.
    QCOMPARE(sheet->property("shownYear").toInt(), 2015);
    QCOMPARE(sheet->property("shownMonth").toInt(), 1);
    QVERIFY(!find(QStringLiteral("monthBack"))->isEnabled());
    // January has 31 days, so the last cell confirms that the grid follows the clamped month and
    // not the one asked for.
    QVERIFY(find(QStringLiteral("dayCell_31")));
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_COMPARE(prop("reports").toInt(), 1);
}

// Opened on month 5 of 1390, the first year on offer, and then taken to month 3 of 1392 through
// the grid of years.
void TestControls::yearMonthWidensTo1390() {
    auto* dialog = qvariant_cast<QObject*>(call("openYearMonth", {true, 5, 1390}));
    QVERIFY(dialog);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("firstYear").toInt(), 1390);
    // Both ends are included, so 1390 to 1420 gives the 31 cells counted further down.
    QCOMPARE(dialog->property("lastYear").toInt(), 1420);
    QVERIFY(!find(QStringLiteral("yearBack"))->isEnabled());
    // The header swaps the months for the years; picking a year swaps them back.
    click(find(QStringLiteral("yearHeader")));
    QTRY_VERIFY(!find(QStringLiteral("monthGrid")));
    auto* years = find(QStringLiteral("yearGrid"));
    QVERIFY(years);
    QCOMPARE(years->property("count").toInt(), 31);
    auto* cell = find(QStringLiteral("year_1392"));
    QVERIFY(cell);
    // Wait for the grid to be laid out (it was hidden until now) before tapping.
    QTRY_VERIFY(cell->position() != find(QStringLiteral("year_1390"))->position());
    click(cell);
    QCOMPARE(dialog->property("shownYear").toInt(), 1392);
    QTRY_VERIFY(find(QStringLiteral("monthGrid")));
    // The given month is highlighted only in the given year.
    QVERIFY(!find(QStringLiteral("month_5"))->property("highlighted").toBool());
    click(find(QStringLiteral("month_3")));
    QTRY_COMPARE(prop("reports").toInt(), 1);
    // Year and month come back together in one map, and as one report.
    const QVariantMap r = prop("last").toMap();
    QCOMPARE(r.value(QStringLiteral("year")).toInt(), 1392);
    QCOMPARE(r.value(QStringLiteral("month")).toInt(), 3);
}

// Three ways out of the dialog. The counter is not reset in between, so it runs 1, 2, 3 and would
// show a dialog that reported twice.
void TestControls::confirmDismissedIsFalse() {
    auto* dialog = qvariant_cast<QObject*>(call("openConfirm", {false}));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QTest::mouseClick(window_, Qt::LeftButton, {}, QPoint(5, 5));  // outside the dialog
    QTRY_COMPARE(prop("reports").toInt(), 1);
    // Compared as a variant and not through toBool(), which would also turn an empty value into
    // false.
    QCOMPARE(prop("last"), QVariant(false));

    dialog = qvariant_cast<QObject*>(call("openConfirm", {true}));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    click(find(QStringLiteral("confirmCancel")));
    QTRY_COMPARE(prop("reports").toInt(), 2);
    QCOMPARE(prop("last"), QVariant(false));

    dialog = qvariant_cast<QObject*>(call("openConfirm", {true}));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(find(QStringLiteral("confirmAction"))->property("text").toString(),
             Localization::instance().t("common.done"));
    click(find(QStringLiteral("confirmAction")));
    QTRY_COMPARE(prop("reports").toInt(), 3);
    QCOMPARE(prop("last"), QVariant(true));
}

// A search is sent once typing pauses; the clear button and Return send it at once and cancel the
// one that is waiting.
void TestControls::searchDebounceAndClear() {
    auto* field = find(QStringLiteral("search"));
    QCOMPARE(field->property("debounceMs").toInt(), 220);
    // A timer is not a visual item, so it is fetched as a plain QObject child and not through
    // find().
    auto* debounce = field->findChild<QObject*>(QStringLiteral("searchDebounce"));
    QVERIFY(debounce);
    find(QStringLiteral("searchInput"))->forceActiveFocus();
    typeText(QStringLiteral("ab"));
    QVERIFY(debounce->property("running").toBool());
    QCOMPARE(prop("searches").toInt(), 0);  // nothing before the timer fires
    // Both letters fall within one waiting time, so there is a single search for "ab" and none for
    // "a".
    QTRY_COMPARE(prop("searches").toInt(), 1);
    QCOMPARE(prop("lastSearch").toString(), QStringLiteral("ab"));
    QVERIFY(!debounce->property("running").toBool());  // once: nothing more is pending

    typeText(QStringLiteral("c"));
    // Clicked while the timer for "abc" is still running; the count is then compared without
    // waiting, so the search must come from the click itself.
    click(find(QStringLiteral("searchClear")));
    QCOMPARE(prop("searches").toInt(), 2);  // at once, and the pending "abc" is dropped
    QCOMPARE(prop("lastSearch").toString(), QString());
    QVERIFY(!debounce->property("running").toBool());

    // The field was just cleared, so "x" is its whole text.
    typeText(QStringLiteral("x"));
    QTest::keyClick(window_, Qt::Key_Return);
    QCOMPARE(prop("searches").toInt(), 3);
    QCOMPARE(prop("lastSearch").toString(), QStringLiteral("x"));
    QVERIFY(!debounce->property("running").toBool());
}

void TestControls::copyBlankAndCopyTrimmed() {
    // A known text in the clipboard, so a blank copy that overwrote it would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    click(find(QStringLiteral("copyBlank")));
    QCOMPARE(ui().snackHost().message(), Localization::instance().t("common.nothing_to_copy"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The copied mark must not appear when nothing was copied.
    QVERIFY(!find(QStringLiteral("copyBlank"))->property("copied").toBool());

    auto* button = find(QStringLiteral("copyText"));
    click(button);
    // The blanks around the text are removed and the one inside it stays.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("IR12 3456"));
    QVERIFY(button->property("copied").toBool());
    QCOMPARE(button->property("copiedMs").toInt(), 1400);
    // The mark clears itself after 1400 ms, within the five seconds that QTRY_VERIFY waits by
    // default.
    QTRY_VERIFY(!button->property("copied").toBool());
    QCOMPARE(button->width(), 44.0);  // icon 20: 44 px target
}

// The field regroups its text after every key, so the text, the caret and the number are each
// checked after the typing.
void TestControls::moneyFieldInPersian() {
    auto* money = find(QStringLiteral("money"));
    money->forceActiveFocus();
    typeText(QStringLiteral("0"));
    QCOMPARE(money->property("text").toString(), QString());  // a lone zero is dropped
    typeText(QStringLiteral("۱۲۳۴"));
    QCOMPARE(money->property("text").toString(), QStringLiteral("۱,۲۳۴"));
    // The separator counts as a character: four digits and one comma put the caret at 5.
    QCOMPARE(money->property("cursorPosition").toInt(), 5);
    QCOMPARE(money->property("value").toDouble(), 1234.0);
    // Latin digits typed in the middle are grouped again, the caret stays after them.
    money->setProperty("cursorPosition", 1);
    typeText(QStringLiteral("9"));
    QCOMPARE(money->property("text").toString(), QStringLiteral("۱۹,۲۳۴"));
    // The 9 goes in after the first digit, so 1234 becomes 19234. The comma now stands after two
    // digits, and the caret at 2 is right behind the new one.
    QCOMPARE(money->property("cursorPosition").toInt(), 2);
    QCOMPARE(money->property("value").toDouble(), 19234.0);
}

// Other characters are dropped; digits of any set show in the interface's own.
void TestControls::intFieldDropsOtherCharacters() {
    auto* field = find(QStringLiteral("int"));
    field->forceActiveFocus();
    typeText(QStringLiteral("1a۲"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("۱۲"));
    // Following 12 this would make 12345; the field stops at four digits, so the 5 is refused.
    typeText(QStringLiteral("345"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("۱۲۳۴"));
    QCOMPARE(field->property("value").toInt(), 1234);

    Localization::instance().setLanguage(QStringLiteral("en"));
    // Emptied after the change of language, so that no digits from the Persian half are left over.
    field->setProperty("text", QString());
    // A Persian five, a Latin six and an Arabic seven, which all show as Latin digits in English.
    typeText(QStringLiteral("۵6٧"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("567"));
    QCOMPARE(field->property("value").toInt(), 567);
}

// The anchor reports the height of its content as the space a toast must keep free, for as long as
// it is on show.
void TestControls::snackAnchorPublishesInset() {
    QQmlComponent component(engine_.get());
    component.setData(
        "import QtQuick; import Zelvant; SnackAnchor { width: 300; Rectangle { width: 300; height: "
        "56 } }",
        QUrl());
    auto* anchor = qobject_cast<QQuickItem*>(component.create());
    QVERIFY2(anchor, qPrintable(component.errorString()));
    anchor->setParentItem(window_->contentItem());
    SnackHost* host = &ui().snackHost();
    // The height of the rectangle inside, not a size given to the anchor itself.
    QTRY_COMPARE(host->bottomInset(), 56.0);
    // Hidden chrome takes no room, so a toast may drop to the bottom of the window.
    anchor->setVisible(false);
    QTRY_COMPARE(host->bottomInset(), 0.0);
    anchor->setVisible(true);
    QTRY_COMPARE(host->bottomInset(), 56.0);
    // The inset has to be withdrawn as the anchor is destroyed: the next line compares without
    // waiting.
    delete anchor;  // leaving the screen
    QCOMPARE(host->bottomInset(), 0.0);
}

// Without an explicit choice, capture() decides from where the view sits: on the first page of a
// stack the toast goes above the chrome, on a pushed page it does not.
void TestControls::toastAboveChromeOnlyOnFirstPage() {
    QQmlComponent component(engine_.get());
    component.setData(
        "import QtQuick; import QtQuick.Controls; StackView { width: 300; height: 300;"
        " initialItem: Item { Item { objectName: \"onFirst\" } } }",
        QUrl());
    auto* stack = qobject_cast<QQuickItem*>(component.create());
    QVERIFY2(stack, qPrintable(component.errorString()));
    stack->setParentItem(window_->contentItem());
    QQuickItem* onFirst = uitest::findItem(stack, QStringLiteral("onFirst"));
    QVERIFY(onFirst);
    // The captured target belongs to the test, so a smart pointer holds it.
    std::unique_ptr<SnackTarget> first(ui().snackHost().capture(onFirst));
    QVERIFY(first && first->aboveChrome());

    QQmlComponent page(engine_.get());
    page.setData("import QtQuick; Item { Item { objectName: \"onSecond\" } }", QUrl());
    // push takes a varying list of arguments from JavaScript, so it is called through the script
    // engine and not with invokeMethod.
    QJSValue view = engine_->newQObject(stack);
    QVERIFY(!view.property(QStringLiteral("push"))
                 .callWithInstance(view, {engine_->newQObject(&page)})
                 .isError());
    // The pushed page is created from its component, so its item must be in the scene before it
    // can be captured.
    QTRY_VERIFY(uitest::findItem(stack, QStringLiteral("onSecond")));
    std::unique_ptr<SnackTarget> second(
        ui().snackHost().capture(uitest::findItem(stack, QStringLiteral("onSecond"))));
    QVERIFY(second && !second->aboveChrome());
    delete stack;
}

// Tapping the tab that is already selected must do nothing at all: no signal and no vibration.
void TestControls::sheetTabsReportOnlyOtherTabs() {
    QList<Haptics::Pulse> pulses;
    // Records the pulses instead of sending them to a device. The lambda refers to the local list,
    // so the backend is removed again before the test returns.
    Haptics::setBackend([&](Haptics::Pulse p) { pulses << p; });
    QQmlComponent component(engine_.get());
    component.setData(
        "import QtQuick; import Zelvant; SheetTabs { width: 300; labels: [\"a\", \"b\", \"c\"];"
        " property int got: -1; onSelected: (i) => got = i }",
        QUrl());
    auto* tabs = qobject_cast<QQuickItem*>(component.create());
    QVERIFY2(tabs, qPrintable(component.errorString()));
    tabs->setParentItem(window_->contentItem());
    // Raised above the window's other items, which would otherwise take the clicks.
    tabs->setZ(100);
    QCOMPARE(tabs->height(), 38.0);
    click(uitest::findItem(tabs, QStringLiteral("sheetTab_0")));  // the selected one
    // The property starts at -1, which is no valid index, so a signal carrying 0 would show.
    QCOMPARE(tabs->property("got").toInt(), -1);
    QVERIFY(pulses.isEmpty());
    click(uitest::findItem(tabs, QStringLiteral("sheetTab_2")));
    QCOMPARE(tabs->property("got").toInt(), 2);
    // One tick for the one real change; the first tap has added none.
    QCOMPARE(pulses, QList<Haptics::Pulse>{Haptics::Pulse::Tick});
    Haptics::setBackend({});
    delete tabs;
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
