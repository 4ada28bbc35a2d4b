// The whole journey of one freelancer in the real program: the root that main() shows, the store
// keyed through the Secret Service (QtKeychain), the account server on loopback, under Xvfb.
// journey.sh runs one phase a process, so that "restart" is a new process on the same store:
//   firstDevice   register, verify with the mailed code, client, project, milestones, tasks,
//                 timer, two invoices, an overpaying payment, the surplus moved, the invoice
//                 PDF, sync; the store is written out record by record for the later phases.
//   secondDevice  a fresh store signs in, syncs, and must hold the same records.
//   signOut       the first store again: still signed in after the restart; signs out, which
//                 empties the store.
//   signBackIn    restarted signed out; signs in, syncs, and holds the same records again.
// Every step is driven with mouse clicks and typed keys on the items a person would use, checks
// what the window shows, and saves a screenshot. The model is read only to learn a new record's
// uuid (which names its card) and to compare the stores; the saved PDF is not opened in a viewer.
#include "app/startup.h"
#include "app_context.h"
#include "db/collection.h"
#include "db/local_store.h"
#include "desktop_notifiers.h"
#include "keychain_storage.h"
#include "local_auth_platform.h"
#include "nav/home_nav.h"
#include "notifications/autostart_entry.h"
#include "notifications/reminders.h"
#include "quick_file_dialogs.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "sync/sync_engine.h"
#include "theme/fonts.h"
#include "timer/timer_controller.h"
#include "ui_test_support.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

const QString kEmail = QStringLiteral("nazanin.journey@example.com");
const QString kPassword = QStringLiteral("journey-pass-123");
const QString kClient = QStringLiteral("استودیو نیلگون");
const QString kProject = QStringLiteral("بازطراحی وب‌سایت");
constexpr int kLong = 30000;  // a network round trip on a loaded machine

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// The program's own dialogs, but the saved PDF is not handed to a viewer: the test reads it.
class JourneyFileDialogs : public QuickFileDialogs {
public:
    void openDocument(const QString& path) override { opened << path; }
    QStringList opened;
};

// Every record of every collection, deleted ones included, as the store holds it.
using Dump = std::map<QString, std::map<QString, Json>>;

Dump dumpStore() {
    Dump out;
    for (Collection c : kAllCollections) {
        auto& records = out[collectionName(c)];
        for (const StoredRecord& r : LocalStore::records(c, true))
            records[r.uuid] = Json{{"payload", r.payload},
                                   {"updated_ms", r.updatedMs},
                                   {"deleted", r.deleted},
                                   {"dirty", r.dirty}};
    }
    return out;
}

Json toJson(const Dump& d) {
    Json j = Json::object();
    for (const auto& [collection, records] : d) {
        Json& c = j[collection.toStdString()] = Json::object();
        for (const auto& [uuid, record] : records) c[uuid.toStdString()] = record;
    }
    return j;
}

Dump fromJson(const Json& j) {
    Dump d;
    for (const auto& [collection, records] : j.items())
        for (const auto& [uuid, record] : records.items())
            d[QString::fromStdString(collection)][QString::fromStdString(uuid)] = record;
    return d;
}

// The differences between two stores, one a line; empty when they hold the same records.
QStringList differences(const Dump& a, const Dump& b, const QString& nameA, const QString& nameB) {
    QStringList out;
    for (Collection c : kAllCollections) {
        const QString name = collectionName(c);
        const auto ia = a.find(name), ib = b.find(name);
        const std::map<QString, Json> none;
        const auto& ra = ia == a.end() ? none : ia->second;
        const auto& rb = ib == b.end() ? none : ib->second;
        for (const auto& [uuid, record] : ra) {
            const auto other = rb.find(uuid);
            if (other == rb.end())
                out << QStringLiteral("%1/%2 only on %3").arg(name, uuid, nameA);
            else if (other->second != record)
                out << QStringLiteral("%1/%2 differs:\n  %3: %4\n  %5: %6")
                           .arg(name, uuid, nameA, QString::fromStdString(record.dump()), nameB,
                                QString::fromStdString(other->second.dump()));
        }
        for (const auto& [uuid, record] : rb)
            if (!ra.count(uuid)) out << QStringLiteral("%1/%2 only on %3").arg(name, uuid, nameB);
    }
    return out;
}

int liveCount(const Dump& d, Collection c) {
    const auto it = d.find(collectionName(c));
    if (it == d.end()) return 0;
    int n = 0;
    for (const auto& [uuid, record] : it->second)
        if (!record["deleted"].get<bool>()) ++n;
    return n;
}

QString t(const char* key, const QVariantMap& args = {}) {
    return Localization::instance().t(QString::fromLatin1(key), args);
}

QString persianDigits(const QString& latin) {
    QString out;
    for (QChar c : latin) out += c.isDigit() ? QChar(0x06F0 + c.digitValue()) : c;
    return out;
}

}  // namespace

// Fails the test naming the step when a driver call did not reach its result.
#define STEP(expr)                                                                          \
    do {                                                                                    \
        if (!(expr)) QFAIL(qPrintable(QStringLiteral("step \"%1\": %2").arg(step_, why_))); \
    } while (0)

class TestJourney : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void firstDevice();
    void secondDevice();
    void signOut();
    void signBackIn();

private:
    // The program as main() starts it, on the store under $HOME/Documents.
    bool launch();
    void begin(const QString& step) {
        step_ = step;
        qInfo("journey: %s", qPrintable(step));
    }
    // Saves the window as <phase>-<nn>-<step>.png in the screenshot folder.
    void shot();
    bool fail(const QString& why) {
        why_ = why;
        shot();
        return false;
    }

    QQuickWindow* window() const { return startup_ ? startup_->window() : nullptr; }
    QQuickItem* find(const QString& name) const {
        return window() ? uitest::findItem(window()->contentItem(), name) : nullptr;
    }
    bool opened(const QString& popupName) const;
    bool shown(const QString& popupName) const;
    bool waitFor(const std::function<bool()>& ready, const QString& what, int timeoutMs = 10000);
    bool waitShown(const QString& name, int timeoutMs = 10000) {
        return waitFor([&] { return find(name) != nullptr; },
                       name + QStringLiteral(" is not shown"), timeoutMs);
    }
    bool waitGone(const QString& name, int timeoutMs = 10000) {
        return waitFor([&] { return find(name) == nullptr; },
                       name + QStringLiteral(" is still shown"), timeoutMs);
    }
    bool waitOpened(const QString& popupName, int timeoutMs = 10000) {
        return waitFor([&] { return opened(popupName); },
                       popupName + QStringLiteral(" did not open"), timeoutMs);
    }
    // Until its exit transition has ended: a closing modal sheet still takes the clicks.
    bool waitClosed(const QString& popupName, int timeoutMs = 10000) {
        return waitFor([&] { return !shown(popupName); },
                       popupName + QStringLiteral(" did not close"), timeoutMs);
    }
    // Scrolls the item into view, waits until it stops moving, and clicks its centre.
    bool click(const QString& name, int timeoutMs = 10000);
    bool clickItem(QQuickItem* item, const QString& name);
    // Clicks into a field and types the text key by key.
    bool typeInto(const QString& name, const QString& text);
    void typeText(const QString& text);
    bool textIs(const QString& name, const QString& expected);
    bool pickSearchOption(const QString& picker, const QString& label);
    bool pickOption(const QString& picker, int index);
    // The one-time question about reminders comes two seconds after the home shell opens.
    bool answerReminderPrompt();
    bool openTab(int index, const QString& screen);
    bool signIn();
    bool syncFromDashboard();
    bool acceptSaveDialog();
    QString mailedCode(const QString& purpose) const;
    QString journeyFile(const QString& name) const {
        return QDir(env("ZELVANT_JOURNEY_DIR")).filePath(name);
    }
    bool saveDump(const QString& name);
    bool compareWith(const QString& name, const QString& here);

    std::unique_ptr<Localization> l10n_;
    std::shared_ptr<JourneyFileDialogs> dialogs_;
    std::unique_ptr<Startup> startup_;
    QString phase_;
    QString step_;
    QString why_;
    int shotNumber_ = 0;
};

void TestJourney::initTestCase() {
    QVERIFY2(!env("ZELVANT_JOURNEY_DIR").isEmpty(), "run through journey.sh");
    QVERIFY2(!env("ZELVANT_API_BASE").isEmpty(), "ZELVANT_API_BASE names the account server");
    uitest::collectQmlProblems({"js"});
}

void TestJourney::cleanup() {
    // A sync still waiting for the server must not outlive the engine.
    if (AppContext::instance()) QTRY_VERIFY_WITH_TIMEOUT(!app().sync().syncing(), kLong);
    startup_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

bool TestJourney::launch() {
    phase_ = QString::fromLatin1(QTest::currentTestFunction());
    // As main() does it.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();
    l10n_ = std::make_unique<Localization>();
    Localization::setInstance(l10n_.get());
    Reminders::setNotifierFactory(&makeDesktopNotifier);
    if (!env("ZELVANT_LANGUAGE").isEmpty()) {
        l10n_->init();
        l10n_->setLanguage(env("ZELVANT_LANGUAGE"));
    }
    AutostartEntry::instance().refresh();
    dialogs_ = std::make_shared<JourneyFileDialogs>();
    setFileDialogs(dialogs_);
    startup_ = std::make_unique<Startup>(Startup::Options{
        env("ZELVANT_DOCUMENTS_DIR"), [] { return std::make_shared<KeychainStorage>(); }});
    startup_->setLocalAuth([] { return makePlatformLocalAuth(); });
    startup_->run();
    if (startup_->failed() || !window())
        return fail(QStringLiteral("the store did not open: ") + startup_->errorText());
    window()->resize(1280, 820);
    window()->requestActivate();
    if (!QTest::qWaitForWindowExposed(window()))
        return fail(QStringLiteral("the window never showed"));
    return waitFor([&] { return window()->contentItem()->width() == 1280; },
                   QStringLiteral("the window kept its size"));
}

void TestJourney::shot() {
    if (!window()) return;
    // A page still sliding in makes a blurred picture; the checks have passed already.
    const bool still = QTest::qWaitFor(
        [&] {
            QQuickItem* navigator =
                window() ? uitest::findItem(window()->contentItem(), QStringLiteral("navigator"))
                         : nullptr;
            return !navigator || !navigator->property("busy").toBool();
        },
        3000);
    if (!still) qInfo("journey: the page was still moving for the screenshot");
    QTest::qWait(250);
    const QString dir = env("ZELVANT_JOURNEY_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QString name = step_;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString file = QDir(dir).filePath(QStringLiteral("%1-%2-%3.png")
                                                .arg(phase_)
                                                .arg(++shotNumber_, 2, 10, QLatin1Char('0'))
                                                .arg(name));
    window()->grabWindow().save(file);
}

bool TestJourney::opened(const QString& popupName) const {
    if (!window()) return false;
    for (QObject* o : window()->findChildren<QObject*>(popupName))
        if (o->property("opened").toBool()) return true;
    return false;
}

bool TestJourney::shown(const QString& popupName) const {
    if (!window()) return false;
    for (QObject* o : window()->findChildren<QObject*>(popupName))
        if (o->property("visible").toBool()) return true;
    return false;
}

bool TestJourney::waitFor(const std::function<bool()>& ready, const QString& what, int timeoutMs) {
    if (QTest::qWaitFor(ready, timeoutMs)) return true;
    return fail(what);
}

bool TestJourney::click(const QString& name, int timeoutMs) {
    // The reminder question may come late on a loaded machine; a person answers it first.
    if (!name.startsWith(QLatin1String("reminderPrompt")) &&
        shown(QStringLiteral("reminderPromptSheet")) && !answerReminderPrompt())
        return false;
    QQuickItem* item = nullptr;
    if (!waitFor(
            [&] {
                item = find(name);
                return item && item->isEnabled() && item->width() > 0 && item->height() > 0;
            },
            name + QStringLiteral(" is not there to click"), timeoutMs))
        return false;
    return clickItem(item, name);
}

bool TestJourney::clickItem(QQuickItem* item, const QString& name) {
    QPointer<QQuickItem> alive(item);
    const auto place = [&] {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    // Sheets slide in and pages push: click once the item has kept its place for a few frames.
    QRectF last;
    for (int still = 0, i = 0; still < 3 && i < 150 && alive; ++i) {
        QTest::qWait(20);
        const QRectF now = place();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    if (!alive) return fail(name + QStringLiteral(" went away before the click"));
    const QRectF inWindow(0, 0, window()->width(), window()->height());
    if (!inWindow.contains(place().center())) {
        uitest::ScreenHarness::reveal(item);
        for (int i = 0; i < 10 && alive; ++i) QTest::qWait(20);
    }
    if (!alive) return fail(name + QStringLiteral(" went away before the click"));
    const QPointF centre = place().center();
    if (!inWindow.contains(centre))
        return fail(QStringLiteral("%1 is outside the window at %2,%3")
                        .arg(name)
                        .arg(centre.x())
                        .arg(centre.y()));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

void TestJourney::typeText(const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

bool TestJourney::typeInto(const QString& name, const QString& text) {
    if (!click(name)) return false;
    QQuickItem* field = find(name);
    if (!waitFor([&] { return field && field->hasActiveFocus(); },
                 name + QStringLiteral(" took no focus")))
        return false;
    // Over whatever the field holds already (a proposed amount, a default quantity).
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    typeText(text);
    return true;
}

bool TestJourney::textIs(const QString& name, const QString& expected) {
    QString seen;
    return waitFor(
        [&] {
            QQuickItem* item = find(name);
            seen = item ? item->property("text").toString() : QStringLiteral("<not shown>");
            return seen == expected;
        },
        QStringLiteral("%1 reads \"%2\", not \"%3\"").arg(name, seen, expected));
}

bool TestJourney::pickSearchOption(const QString& picker, const QString& label) {
    if (!click(picker) || !waitOpened(QStringLiteral("searchableSheet"))) return false;
    QQuickItem* option = nullptr;
    const bool found = waitFor(
        [&] {
            QQuickItem* list = find(QStringLiteral("searchableList"));
            for (int i = 0; list && i < 50; ++i) {
                QQuickItem* o = uitest::findItem(list, QStringLiteral("searchOption_%1").arg(i));
                if (!o) break;
                if (o->property("text").toString() == label ||
                    o->property("modelData").toMap().value(QStringLiteral("label")).toString() ==
                        label) {
                    option = o;
                    return true;
                }
            }
            return false;
        },
        QStringLiteral("no option \"%1\" in the %2 sheet").arg(label, picker));
    if (!found) return false;
    shot();
    return clickItem(option, label) && waitClosed(QStringLiteral("searchableSheet"));
}

bool TestJourney::pickOption(const QString& picker, int index) {
    return click(picker) && waitOpened(QStringLiteral("optionSheet")) &&
           click(QStringLiteral("option_%1").arg(index)) &&
           waitClosed(QStringLiteral("optionSheet"));
}

bool TestJourney::answerReminderPrompt() {
    if (!QTest::qWaitFor([&] { return opened(QStringLiteral("reminderPromptSheet")); }, 6000))
        return true;  // asked once per installation, or not at all
    shot();
    return click(QStringLiteral("reminderPromptLater")) &&
           waitClosed(QStringLiteral("reminderPromptSheet"));
}

bool TestJourney::openTab(int index, const QString& screen) {
    const bool ok = click(QStringLiteral("rail-%1").arg(index));
    return ok && waitShown(screen);
}

QString TestJourney::mailedCode(const QString& purpose) const {
    // The server in local mode keeps every mailed code in its outbox, one JSON line each.
    QFile outbox(env("ZELVANT_JOURNEY_OUTBOX"));
    if (!outbox.open(QIODevice::ReadOnly)) return {};
    QString code;
    for (const QByteArray& line : outbox.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const Json j = Json::parse(line.toStdString(), nullptr, false);
        if (j.is_object() && j.value("to", "") == kEmail.toStdString() &&
            j.value("purpose", "") == purpose.toStdString())
            code = QString::fromStdString(j.value("code", ""));
    }
    return code;
}

bool TestJourney::signIn() {
    begin(QStringLiteral("sign in"));
    if (!waitShown(QStringLiteral("loginScreen")) ||
        !typeInto(QStringLiteral("loginEmailInput"), kEmail) ||
        !typeInto(QStringLiteral("loginPasswordInput"), kPassword))
        return false;
    shot();
    if (!click(QStringLiteral("loginButton")) || !waitShown(QStringLiteral("homeShell"), kLong))
        return false;
    return answerReminderPrompt();
}

// The dashboard's sync button; the line under the greeting then says when it last synced.
bool TestJourney::syncFromDashboard() {
    if (!openTab(0, QStringLiteral("dashboardScreen"))) return false;
    // The sign-in's own sync may still run; the button waits for it.
    if (!waitFor([] { return !app().sync().syncing(); },
                 QStringLiteral("the first sync never ended"), kLong) ||
        !click(QStringLiteral("dashboardSync")))
        return false;
    if (!waitFor([] { return !app().sync().syncing() && app().sync().info().lastSyncAt; },
                 QStringLiteral("the sync did not finish"), kLong))
        return false;
    const SyncInfo info = app().sync().info();
    if (info.pendingCount > 0)
        return fail(QStringLiteral("%1 changes still wait to be sent").arg(info.pendingCount));
    // "Last sync: <time>" with the time of the sync just made.
    const QString prefix = t("dashboard.last_sync").section(QStringLiteral("{time}"), 0, 0);
    QString seen;
    return waitFor(
        [&] {
            QQuickItem* line = find(QStringLiteral("dashboardSyncLine"));
            seen = line ? line->property("text").toString() : QString();
            return seen.startsWith(prefix);
        },
        QStringLiteral("the sync line reads \"%1\"").arg(seen));
}

bool TestJourney::saveDump(const QString& name) {
    QFile f(journeyFile(name));
    if (!f.open(QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write ") + f.fileName());
    f.write(QByteArray::fromStdString(toJson(dumpStore()).dump(1)));
    return true;
}

bool TestJourney::compareWith(const QString& name, const QString& here) {
    QFile f(journeyFile(name));
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("no record dump from the first device"));
    const Dump theirs = fromJson(Json::parse(f.readAll().toStdString()));
    const Dump mine = dumpStore();
    const QStringList diff = differences(theirs, mine, QStringLiteral("the first device"), here);
    int records = 0;
    for (const auto& [collection, byUuid] : mine) records += int(byUuid.size());
    qInfo("journey: %d records compared", records);
    if (diff.isEmpty()) return true;
    return fail(QStringLiteral("the stores differ in %1 record(s):\n%2")
                    .arg(diff.size())
                    .arg(diff.mid(0, 10).join(QLatin1Char('\n'))));
}

// The Qt Quick save dialog: its file name is already the suggested one under Documents; its
// accept button must say "save" in the program's language.
bool TestJourney::acceptSaveDialog() {
    QObject* dialog = nullptr;
    if (!waitFor(
            [&] {
                for (QObject* o : window()->findChildren<QObject*>())
                    if (o->inherits("QQuickFileDialogImpl") && o->property("opened").toBool()) {
                        dialog = o;
                        return true;
                    }
                return false;
            },
            QStringLiteral("the save dialog did not open")))
        return false;
    shot();
    QQuickItem* footer = dialog->property("footer").value<QQuickItem*>();
    QQuickItem* accept = nullptr;
    const std::function<void(QQuickItem*)> search = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            const QString text = child->property("text").toString();
            if (!accept && child->inherits("QQuickAbstractButton") && child->isVisible() &&
                text == t("common.save"))
                accept = child;
            search(child);
        }
    };
    if (footer) search(footer);
    if (!accept)
        return fail(QStringLiteral("the save dialog has no button reading ") + t("common.save"));
    return clickItem(accept, QStringLiteral("the save dialog's accept button"));
}

void TestJourney::firstDevice() {
    STEP(launch());
    begin(QStringLiteral("start signed out"));
    STEP(waitShown(QStringLiteral("loginScreen")));
    shot();

    begin(QStringLiteral("register"));
    STEP(click(QStringLiteral("registerButton")) && waitShown(QStringLiteral("registerScreen")));
    STEP(typeInto(QStringLiteral("registerFirstNameInput"), QStringLiteral("نازنین")));
    STEP(typeInto(QStringLiteral("registerLastNameInput"), QStringLiteral("صدری")));
    STEP(typeInto(QStringLiteral("registerMobileInput"),
                  persianDigits(QStringLiteral("09121234567"))));
    STEP(typeInto(QStringLiteral("registerEmailInput"), kEmail));
    STEP(typeInto(QStringLiteral("registerPasswordInput"), kPassword));
    STEP(typeInto(QStringLiteral("registerConfirmInput"), kPassword));
    shot();
    STEP(click(QStringLiteral("registerSubmit")));
    STEP(waitShown(QStringLiteral("verifyScreen"), kLong));
    shot();

    begin(QStringLiteral("verify with the mailed code"));
    QString code;
    STEP(waitFor([&] { return !(code = mailedCode(QStringLiteral("verify"))).isEmpty(); },
                 QStringLiteral("no verification code in the server's outbox")));
    // The sixth digit submits by itself.
    STEP(typeInto(QStringLiteral("codeInput"), persianDigits(code)));
    STEP(waitShown(QStringLiteral("homeShell"), kLong));
    STEP(answerReminderPrompt());
    STEP(waitShown(QStringLiteral("dashboardScreen")));
    shot();

    begin(QStringLiteral("create a client"));
    STEP(openTab(4, QStringLiteral("tab-4")));
    STEP(click(QStringLiteral("moreClients")) && waitShown(QStringLiteral("clientsScreen")));
    STEP(waitShown(QStringLiteral("clientsEmpty")));
    STEP(click(QStringLiteral("clientsAdd")) && waitOpened(QStringLiteral("clientFormSheet")));
    STEP(typeInto(QStringLiteral("clientNameField"), kClient));
    STEP(
        typeInto(QStringLiteral("clientPhoneField"), persianDigits(QStringLiteral("09351112233"))));
    STEP(typeInto(QStringLiteral("clientEmailField"), QStringLiteral("hello@nilgoon.ir")));
    shot();
    STEP(click(QStringLiteral("clientSave")) && waitClosed(QStringLiteral("clientFormSheet")));
    STEP(waitFor([] { return clientsRepoProvider().items()->size() == 1; },
                 QStringLiteral("the client was not saved")));
    const QString clientUuid = (*clientsRepoProvider().items())[0].uuid;
    STEP(waitShown(QStringLiteral("client-") + clientUuid));
    shot();
    STEP(click(QStringLiteral("clientsBack")) && waitGone(QStringLiteral("clientsScreen")));

    begin(QStringLiteral("create a project"));
    STEP(openTab(1, QStringLiteral("projectsScreen")));
    STEP(click(QStringLiteral("projectsAdd")) && waitShown(QStringLiteral("projectFormScreen")));
    STEP(typeInto(QStringLiteral("projectTitleField"), kProject));
    STEP(pickSearchOption(QStringLiteral("projectClientPicker"), kClient));
    STEP(typeInto(QStringLiteral("projectBudgetAmount"), QStringLiteral("12000000")));
    shot();
    STEP(click(QStringLiteral("projectSave")) && waitGone(QStringLiteral("projectFormScreen")));
    STEP(waitFor([] { return projectsRepoProvider().items()->size() == 1; },
                 QStringLiteral("the project was not saved")));
    const Project project = (*projectsRepoProvider().items())[0];
    if (project.clientUuid != std::optional<QString>(clientUuid))
        QFAIL("the project is not the client's");
    STEP(waitShown(QStringLiteral("project-") + project.uuid));
    shot();

    begin(QStringLiteral("add milestones"));
    STEP(click(QStringLiteral("project-") + project.uuid) &&
         waitShown(QStringLiteral("projectDetailScreen")));
    STEP(click(QStringLiteral("projectTab_milestones")) &&
         waitShown(QStringLiteral("milestonesEmpty")));
    const std::pair<QString, QString> milestones[] = {
        {QStringLiteral("طراحی صفحه‌ها"), QStringLiteral("7000000")},
        {QStringLiteral("پیاده‌سازی"), QStringLiteral("5000000")}};
    for (const auto& [title, amount] : milestones) {
        if (milestonesRepoProvider().items()->size() == 0)
            STEP(clickItem(uitest::findItem(find(QStringLiteral("milestonesEmpty")),
                                            QStringLiteral("emptyStateAction")),
                           QStringLiteral("the empty state's action")));
        else
            STEP(click(QStringLiteral("milestone_fab")));
        STEP(waitOpened(QStringLiteral("milestoneFormSheet")));
        STEP(typeInto(QStringLiteral("milestoneNameField"), title));
        STEP(typeInto(QStringLiteral("milestoneAmountField"), amount));
        shot();
        STEP(click(QStringLiteral("milestoneSave")) &&
             waitClosed(QStringLiteral("milestoneFormSheet")));
    }
    STEP(waitFor([] { return milestonesRepoProvider().items()->size() == 2; },
                 QStringLiteral("two milestones were not saved")));
    for (const Milestone& m : *milestonesRepoProvider().items())
        STEP(waitShown(QStringLiteral("milestone-") + m.uuid));
    shot();

    begin(QStringLiteral("add tasks"));
    STEP(click(QStringLiteral("projectTab_tasks")) &&
         waitShown(QStringLiteral("projectTasksEmpty")));
    for (const QString& title :
         {QStringLiteral("طرح اولیه صفحه اصلی"), QStringLiteral("فرم تماس")}) {
        if (tasksRepoProvider().items()->size() == 0)
            STEP(clickItem(uitest::findItem(find(QStringLiteral("projectTasksEmpty")),
                                            QStringLiteral("emptyStateAction")),
                           QStringLiteral("the empty state's action")));
        else
            STEP(click(QStringLiteral("projectTasksAdd")));
        STEP(waitOpened(QStringLiteral("taskFormSheet")));
        STEP(typeInto(QStringLiteral("taskTitleField"), title));
        shot();
        STEP(click(QStringLiteral("taskSave")) && waitClosed(QStringLiteral("taskFormSheet")));
    }
    STEP(waitFor([] { return tasksRepoProvider().items()->size() == 2; },
                 QStringLiteral("two tasks were not saved")));
    for (const TaskItem& task : *tasksRepoProvider().items()) {
        if (task.projectUuid != std::optional<QString>(project.uuid))
            QFAIL("a task is not the project's");
        STEP(waitShown(QStringLiteral("task-") + task.uuid));
    }
    shot();

    begin(QStringLiteral("track time"));
    STEP(click(QStringLiteral("projectTab_overview")) &&
         click(QStringLiteral("projectDetailStartTimer")));
    STEP(
        waitFor([] { return app().timer().running(); }, QStringLiteral("the timer did not start")));
    STEP(waitShown(QStringLiteral("activeTimerBar")));
    STEP(textIs(QStringLiteral("activeTimerTitle"), kProject));
    {
        const QString first = find(QStringLiteral("activeTimerTime"))->property("text").toString();
        STEP(waitFor(
            [&] {
                QQuickItem* time = find(QStringLiteral("activeTimerTime"));
                return time && time->property("text").toString() != first;
            },
            QStringLiteral("the timer bar's time stays at ") + first));
    }
    shot();
    STEP(click(QStringLiteral("activeTimerStop")) && waitOpened(QStringLiteral("stopTimerSheet")));
    STEP(typeInto(QStringLiteral("stopTimerNote"), QStringLiteral("جلسه شروع کار")));
    shot();
    STEP(click(QStringLiteral("stopTimerSave")) && waitClosed(QStringLiteral("stopTimerSheet")));
    STEP(waitFor(
        [] { return !app().timer().active() && timeEntriesRepoProvider().items()->size() == 1; },
        QStringLiteral("the time entry was not saved")));
    const TimeEntry entry = (*timeEntriesRepoProvider().items())[0];
    if (entry.durationSeconds != 60 || entry.projectUuid != project.uuid)
        QFAIL("the time entry is not a minute on the project");
    STEP(click(QStringLiteral("projectTab_time")) &&
         waitShown(QStringLiteral("timeEntry-") + entry.uuid));
    shot();
    STEP(click(QStringLiteral("projectDetailBack")) &&
         waitGone(QStringLiteral("projectDetailScreen")));

    begin(QStringLiteral("write invoices"));
    STEP(openTab(3, QStringLiteral("financeScreen")));
    STEP(waitShown(QStringLiteral("financeInvoicesTab")));
    // The first is overpaid below; the second is open and takes the surplus.
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("طراحی صفحه‌ها"), QStringLiteral("7000000")},
        {QStringLiteral("پشتیبانی ماه اول"), QStringLiteral("3000000")}};
    QStringList invoiceUuids;
    for (const auto& [title, price] : lines) {
        const auto before = invoicesRepoProvider().items()->size();
        STEP(click(QStringLiteral("financeAdd")) && waitShown(QStringLiteral("invoiceFormScreen")));
        STEP(pickSearchOption(QStringLiteral("invoiceClientPicker"), kClient));
        STEP(pickSearchOption(QStringLiteral("invoiceProjectPicker"), kProject));
        STEP(pickOption(QStringLiteral("invoiceStatus"), 1));  // sent
        STEP(click(QStringLiteral("invoiceAddItemEmpty")) &&
             waitOpened(QStringLiteral("invoiceItemSheet")));
        STEP(typeInto(QStringLiteral("invoiceItemTitle"), title));
        STEP(typeInto(QStringLiteral("invoiceItemPrice"), persianDigits(price)));
        shot();
        STEP(click(QStringLiteral("invoiceItemAdd")) &&
             waitClosed(QStringLiteral("invoiceItemSheet")));
        STEP(waitShown(QStringLiteral("invoiceItem-0")));
        shot();
        STEP(click(QStringLiteral("invoiceSave")) && waitGone(QStringLiteral("invoiceFormScreen")));
        STEP(waitFor([&] { return invoicesRepoProvider().items()->size() == before + 1; },
                     QStringLiteral("the invoice was not saved")));
        for (const Invoice& i : *invoicesRepoProvider().items())
            if (!invoiceUuids.contains(i.uuid)) invoiceUuids << i.uuid;
        STEP(waitShown(QStringLiteral("invoice-") + invoiceUuids.last()));
    }
    shot();

    begin(QStringLiteral("record an overpaying payment"));
    STEP(click(QStringLiteral("invoice-") + invoiceUuids[0]) &&
         waitShown(QStringLiteral("invoiceFormScreen")));
    STEP(click(QStringLiteral("invoiceAddPaymentEmpty")) &&
         waitOpened(QStringLiteral("incomeFormSheet")));
    STEP(typeInto(QStringLiteral("incomeAmount"), persianDigits(QStringLiteral("9000000"))));
    shot();
    STEP(click(QStringLiteral("incomeSave")) && waitClosed(QStringLiteral("incomeFormSheet")));
    STEP(waitFor(
        [] {
            return paymentRecordsRepoProvider().items()->size() == 1 &&
                   (*paymentRecordsRepoProvider().items())[0].amount == 9000000;
        },
        QStringLiteral("no payment of 9,000,000 was recorded")));
    STEP(waitShown(QStringLiteral("invoiceSurplusCard")));
    STEP(textIs(QStringLiteral("invoiceSurplusBody"),
                t("finance.surplus_body",
                  {{QStringLiteral("amount"),
                    Formats::money(2000000) + QLatin1Char(' ') + t("common.toman")}})));
    shot();

    begin(QStringLiteral("move the surplus"));
    STEP(click(QStringLiteral("invoiceTransferAction")) &&
         waitOpened(QStringLiteral("surplusTransferSheet")));
    STEP(waitShown(QStringLiteral("transferTarget-") + invoiceUuids[1]));
    shot();
    STEP(click(QStringLiteral("transferTarget-") + invoiceUuids[1]) &&
         waitClosed(QStringLiteral("surplusTransferSheet")));
    STEP(waitGone(QStringLiteral("invoiceSurplusCard")));
    STEP(waitFor([] { return paymentRecordsRepoProvider().items()->size() == 3; },
                 QStringLiteral("the transfer did not write its two halves")));
    shot();

    begin(QStringLiteral("export the invoice PDF"));
    STEP(click(QStringLiteral("invoicePdf")));
    STEP(acceptSaveDialog());
    STEP(waitFor([&] { return !dialogs_->opened.isEmpty(); },
                 QStringLiteral("the PDF was not saved")));
    {
        QFile pdf(dialogs_->opened.first());
        if (!pdf.open(QIODevice::ReadOnly))
            QFAIL(qPrintable(QStringLiteral("no PDF at ") + pdf.fileName()));
        if (!pdf.fileName().startsWith(QDir::homePath()))
            QFAIL("the PDF is not under the user's folders");
        if (pdf.read(5) != "%PDF-") QFAIL("the saved file is not a PDF");
        if (pdf.size() < 2000) QFAIL("the PDF is nearly empty");
    }
    shot();
    STEP(click(QStringLiteral("invoiceFormBack")) && waitGone(QStringLiteral("invoiceFormScreen")));

    begin(QStringLiteral("sync"));
    STEP(syncFromDashboard());
    shot();
    const Dump mine = dumpStore();
    const std::pair<Collection, int> expected[] = {
        {Collection::Clients, 1},       {Collection::Projects, 1},    {Collection::Milestones, 2},
        {Collection::Tasks, 2},         {Collection::TimeEntries, 1}, {Collection::Invoices, 2},
        {Collection::PaymentRecords, 3}};
    for (const auto& [c, n] : expected)
        if (liveCount(mine, c) != n)
            QFAIL(qPrintable(QStringLiteral("%1 holds %2 records, not %3")
                                 .arg(collectionName(c))
                                 .arg(liveCount(mine, c))
                                 .arg(n)));
    STEP(saveDump(QStringLiteral("first-device.json")));
}

void TestJourney::secondDevice() {
    STEP(launch());
    STEP(signIn());
    begin(QStringLiteral("sync the second store"));
    STEP(syncFromDashboard());
    shot();
    begin(QStringLiteral("the same records on both stores"));
    STEP(compareWith(QStringLiteral("first-device.json"), QStringLiteral("the second device")));
    STEP(openTab(4, QStringLiteral("tab-4")));
    STEP(click(QStringLiteral("moreClients")) && waitShown(QStringLiteral("clientsScreen")));
    STEP(waitFor([] { return clientsRepoProvider().items()->size() == 1; },
                 QStringLiteral("no client")));
    STEP(waitShown(QStringLiteral("client-") + (*clientsRepoProvider().items())[0].uuid));
    shot();
}

void TestJourney::signOut() {
    STEP(launch());
    begin(QStringLiteral("restarted signed in"));
    STEP(waitShown(QStringLiteral("homeShell"), kLong));
    STEP(waitFor([] { return !app().sync().syncing(); },
                 QStringLiteral("the start-up sync never ended"), kLong));
    STEP(openTab(1, QStringLiteral("projectsScreen")));
    STEP(waitFor([] { return projectsRepoProvider().items()->size() == 1; },
                 QStringLiteral("the project is gone")));
    STEP(waitShown(QStringLiteral("project-") + (*projectsRepoProvider().items())[0].uuid));
    shot();

    begin(QStringLiteral("sign out"));
    STEP(openTab(4, QStringLiteral("tab-4")));
    STEP(click(QStringLiteral("settingsLogout")) && waitOpened(QStringLiteral("confirmDialog")));
    shot();
    STEP(click(QStringLiteral("confirmAction")));
    STEP(waitShown(QStringLiteral("loginScreen"), kLong));
    const Dump left = dumpStore();
    for (Collection c : kAllCollections)
        if (!left.at(collectionName(c)).empty())
            QFAIL(qPrintable(collectionName(c) +
                             QStringLiteral(" still holds records after signing out")));
    shot();
}

void TestJourney::signBackIn() {
    STEP(launch());
    begin(QStringLiteral("restarted signed out"));
    STEP(waitShown(QStringLiteral("loginScreen")));
    shot();
    STEP(signIn());
    begin(QStringLiteral("sync after signing back in"));
    STEP(syncFromDashboard());
    shot();
    begin(QStringLiteral("the records are back"));
    STEP(compareWith(QStringLiteral("first-device.json"),
                     QStringLiteral("the first device signed in again")));
    STEP(openTab(3, QStringLiteral("financeScreen")));
    for (const Invoice& i : *invoicesRepoProvider().items())
        STEP(waitShown(QStringLiteral("invoice-") + i.uuid));
    shot();
}

int main(int argc, char* argv[]) {
    Clock::pinSystemZone();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvant"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvant"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVANT_VERSION));
#ifdef Q_OS_WIN
    // The journey answers Qt Quick's own file dialog; Windows' native one is not its to click.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
    TestJourney test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journey.moc"
