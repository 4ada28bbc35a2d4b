// Whatever ends a session (a sign-out of any kind, a language change) closes every sheet, dialog
// and toast of it and drops its pending undos: nothing of the old account is shown over the next
// one or written into its store.
#include "api/api_exception.h"
#include "app/startup.h"
#include "app_context.h"
#include "db/local_store.h"
#include "lock_screen_model.h"
#include "nav/home_nav.h"
#include "records.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "ui_context.h"
#include "ui_test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

// Runs the real program on a temporary store, opens one surface of a signed-in session, ends the
// session one way and checks what is left. The data function crosses four triggers with three
// surfaces into 12 rows, and init() and cleanup() build and drop the whole program around each
// row. window(), find() and click() reach into the program through startup_, so they need init()
// to have run. The two readings of LocalStore::syncCounts(), before and after the trigger, show
// whether something was written late.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {
const QString kNote = QStringLiteral("00000000-0000-4000-8000-000000000001");
const QString kOther = QStringLiteral("00000000-0000-4000-8000-000000000002");

NoteItem note(const QString& uuid, const QString& title) {
    NoteItem n(uuid);
    n.title = title;
    n.updatedAt = QDateTime::currentDateTime();
    return n;
}
}  // namespace

class TestSessionBoundary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Test mode has to be on before code asks for a standard path, and the style has to be
        // chosen before QML that uses Qt Quick Controls is loaded.
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle(QStringLiteral("Material"));
        Fonts::load();
        uitest::collectQmlProblems();
    }

    void init() {
        uitest::qmlProblems().clear();
        // Set again for each row, because the "language" trigger leaves the program in en and its
        // switch to en must be a real change.
        Localization::instance().setLanguage(QStringLiteral("fa"));
        store_ = std::make_unique<TempStore>(false);
        auto secure = store_->secure();
        startup_ = std::make_unique<Startup>(
            Startup::Options{store_->documentsDir(), [secure] { return secure; }});
        startup_->run();
        QVERIFY(!startup_->failed());
        window()->resize(1000, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        await(app().session().storeAuth(uitest::signedInAnswer()));
        QTRY_VERIFY(find("homeShell"));
    }

    void cleanup() {
        // The program goes before the context and the store it runs on. QML warnings are checked
        // last, so that those raised during teardown count too.
        startup_.reset();
        AppContext::destroy();
        store_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void surfacesEndWithTheSession_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("surface");
        for (const char* trigger : {"signOut", "unauthorized", "forgottenPin", "language"})
            for (const char* surface : {"noteForm", "question", "undo"})
                QTest::addRow("%s, %s", trigger, surface) << trigger << surface;
    }

    void surfacesEndWithTheSession() {
        QFETCH(QString, trigger);
        QFETCH(QString, surface);
        notesRepoProvider().save(note(kNote, QStringLiteral("old account")));
        notesRepoProvider().save(note(kOther, QStringLiteral("other")));
        app().homeTab().setTab(4);
        QTRY_VERIFY(find("moreNotes"));
        QTest::qWait(50);
        click(find("moreNotes"));
        QTRY_VERIFY(find("note-" + kNote));
        QTRY_VERIFY(!find("navigator")->property("busy").toBool());

        // A QPointer turns null if the handle is deleted with the session, so the restore check
        // further down runs just when the handle outlived it.
        QPointer<UndoHandle> undo;
        if (surface == QLatin1String("noteForm")) {
            QVariant sheet;
            QMetaObject::invokeMethod(find("notesScreen"), "showNoteForm", Q_RETURN_ARG(QVariant, sheet),
                                      Q_ARG(QVariant, kNote));
            QTRY_VERIFY(find("noteTitleField"));
        } else if (surface == QLatin1String("question")) {
            QMetaObject::invokeMethod(find("note-" + kNote), "remove", Q_ARG(QVariant, false));
            QTRY_VERIFY(find("confirmAction"));
        } else {
            QMetaObject::invokeMethod(find("note-" + kNote), "remove", Q_ARG(QVariant, true));
            QTRY_VERIFY(ui().snackHost().showing());
            // The removal above hands nothing back to the test, so a second one through records()
            // supplies a handle that can be tried after the session has ended.
            undo = ui().records().remove(QStringLiteral("notes"), kOther);
            QVERIFY(undo && undo->live());
        }
        // Taken after the surface has opened, so what opening it wrote is part of the baseline. A
        // language change must leave this number as it is; a sign-out brings it to 0.
        const int dirtyBefore = LocalStore::syncCounts();

        if (trigger == QLatin1String("signOut")) {
            await(app().session().logout(false));
        } else if (trigger == QLatin1String("unauthorized")) {
            QVERIFY(await(app().session().handleApiFailure(ApiException(QStringLiteral("expired"), 401))));
        } else if (trigger == QLatin1String("forgottenPin")) {
            LockScreenModel pad;
            pad.forgetPin();
            // forgetPin() is not awaited, so the test polls until the sign-out has gone through.
            QTRY_VERIFY_WITH_TIMEOUT(!app().session().isAuthenticated(), 15000);
        } else {
            Localization::instance().setLanguage(QStringLiteral("en"));
        }

        // Gone at once, not a frame later.
        QVERIFY(!ui().snackHost().showing());
        QTRY_VERIFY(!find("noteTitleField"));
        QTRY_VERIFY(!find("confirmAction"));
        QCOMPARE(ui().records().pendingCount(), 0);
        // An undo kept from before restores nothing, and the toast has no action left to run.
        if (undo) QVERIFY(!undo->restore());
        ui().snackHost().triggerAction();
        const bool signedOut = trigger != QLatin1String("language");
        QCOMPARE(app().session().isAuthenticated(), !signedOut);
        // Compared after restore() and triggerAction(), so a late write by either that changes the
        // count fails the row.
        QCOMPARE(LocalStore::syncCounts(), signedOut ? 0 : dirtyBefore);
        if (signedOut) QTRY_VERIFY(find("loginScreen"));
    }

private:
    QQuickWindow* window() const { return startup_->window(); }
    QQuickItem* find(const QString& name) const { return uitest::findItem(window()->contentItem(), name); }
    QQuickItem* find(const char* name) const { return find(QString::fromLatin1(name)); }
    void click(QQuickItem* item) {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Declared before startup_ and therefore destroyed after it, the same order as in cleanup().
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<Startup> startup_;
};

QTEST_MAIN(TestSessionBoundary)
#include "tst_session_boundary.moc"
