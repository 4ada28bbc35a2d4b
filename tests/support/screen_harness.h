#pragma once

#include "ui_test_support.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QUrl>
#include <QVariant>

#include <initializer_list>
#include <memory>

class ReferenceServer;
class Startup;
class TempStore;

namespace uitest {

// The item's rectangle in the window, and that rectangle as text for a failure message.
QRectF sceneRect(const QQuickItem* item);
QString describe(const QRectF& r);

// One screen test's window, driven by objectName: either the real program's root on a store
// (startRoot) or a QML window (load; by default tests/support/ScreenHarness.qml) with a
// StackView named "navigator" onto which a screen is pushed (push). Destroying the harness
// closes every sheet and toast, drops the window and the wiring, and runs the deferred
// deletions, so the next test starts clean.
class ScreenHarness {
public:
    // The harness window in tests/support: a "navigator" StackView and pushScreen(url, props).
    static const QUrl kHarnessUrl;

    // For initTestCase(): Material style, the bundled fonts, QML warnings collected (the "qml"
    // categories plus `alsoCategories`) and test-mode standard paths.
    static void setUpTestCase(std::initializer_list<const char*> alsoCategories = {"js", "zelvant"});

    ScreenHarness();
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // The program as main() starts it, on `store`'s (closed) folder; true once its window shows.
    bool startRoot(TempStore& store);
    // The program on `store`, signed in (with `answer`, a sign-in answer; signedInAnswer() when
    // null), in `language`, its window at `size`, with the home shell's own background steps
    // (sync, profile, reminders, ledger, forgotten timer) stilled so that the test makes every
    // change itself; true once the home shell shows.
    bool startSignedIn(TempStore& store, const QString& language, QSize size,
                       const nlohmann::ordered_json& answer = nullptr);
    // The program on `store`, signed in to `server`'s demo account (seeded on first use) once
    // its first sync has pulled the sample data; for screenshots with realistic content.
    bool startDemo(TempStore& store, ReferenceServer& server);
    // A QML window with these initial properties ("dark", "fontFamily", "width", "height" on the
    // default harness); true once it shows. Builds the application context when none runs.
    bool load(const QUrl& url = kHarnessUrl, const QVariantMap& properties = {});
    // Pushes a QML file onto "navigator" and waits for the transition to end. A bare relative
    // path names a file of the Zelvant module ("features/notes/NotesScreen.qml").
    QQuickItem* push(const QString& file, const QVariantMap& properties = {});

    QQuickWindow* window() const;
    QQmlEngine* engine() const;
    Startup* startup() const { return startup_.get(); }

    // The first visible item with this objectName, depth first; null when none is shown.
    QQuickItem* find(const QString& name) const;
    // Also items not shown (a tab behind another).
    QQuickItem* findAny(const QString& name) const;
    // Sheets and dialogs are popups: objects of the window, not items of its tree.
    QObject* popup(const QString& name) const;
    // Calls a function of the window's root object; an invalid QVariant when it does not exist.
    QVariant call(const char* function, const QVariantList& args = {});

    // Scrolls the nearest scrolling page that holds the item until the item is in view.
    static void reveal(QQuickItem* item);
    // The page on top of the root navigator, and whether it has finished moving (true without one).
    QQuickItem* topPage() const;
    bool navigatorIdle() const;
    // Waits until the item has kept its place and size in the scene for a few frames (a page or
    // card still sliding in would take a click meant for it somewhere else).
    static void settle(QQuickItem* item);
    // The same, also for the navigator; false when still moving at the timeout.
    bool waitSettled(QQuickItem* item, int timeoutMs = 5000) const;

    // Clicks the centre of an item (fails the test for a null one).
    void click(QQuickItem* item);
    void click(const QString& name) { click(find(name)); }
    // Waits for a shown, enabled item of that name with a size, scrolls it into view, waits
    // until it and the navigator have stopped moving, and clicks its centre. A click waits for
    // the state it needs, never for a fixed time. False (and a warning naming the item) when
    // the item does not come or does not settle within the timeout.
    [[nodiscard]] bool clickWhenSettled(const QString& name, int timeoutMs = 5000);
    // Key events carrying the text, so Persian digits arrive as typed.
    void typeText(const QString& text);
    // Activates the window first: under a real X server a new window is not active by itself,
    // and shortcuts (Escape closing a sheet, Shift+Ctrl+T) only reach an active one.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});

private:
    std::unique_ptr<QQmlApplicationEngine> engine_;
    std::unique_ptr<Startup> startup_;
};

}  // namespace uitest
