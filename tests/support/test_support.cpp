/*
 * Supplies what the tests stand on: a local store in a temporary folder, a clock that the test
 * sets, file-backed secure storage, and a real server process to talk to. The store, the clock
 * override and the application context are process-wide, so the helper objects install them and
 * their destructors take them away again. The server is run either directly or through a broker,
 * and its methods choose the route by whether a broker id was received. Calls to the server's
 * program, the broker and psql block until they finish or time out.
 */
#include "test_support.h"

#include "app_context.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/trusted_clock.h"

#include <QDir>

TempStore::TempStore(bool openNow) {
    // Passing false lets several of these exist side by side, with the test opening one at a time.
    if (openNow) open();
}

TempStore::~TempStore() {
    // Closes whatever store the process has open, not just one opened through this object. The
    // trusted clock is reset too, so the next test does not inherit its state.
    close();
    TrustedClock::resetForTests();
}

QString TempStore::folder() const {
    return QDir(dir_.path()).filePath(LocalStore::kFolderName);
}

void TempStore::open() {
    // The folder and secure storage have to be named before init, which opens the store they
    // describe.
    LocalStore::configure({dir_.path(), secure_});
    LocalStore::init();
}

// Stands in for a restart: the folder and the secure storage stay the same, so what was saved is
// there to be read again.
void TempStore::reopen() {
    close();
    open();
}

void TempStore::close() {
    LocalStore::shutdown();
}

FakeClock::FakeClock(qint64 ms) : ms_(ms) {
    // The override keeps a pointer to this object and reads ms_ at each call, so a new time shows
    // at once. The object must not move, and its destructor has to remove the override.
    Clock::setOverride([this] { return QDateTime::fromMSecsSinceEpoch(ms_); });
}

FakeClock::~FakeClock() {
    Clock::reset();
}

QString testUuid(int n) {
    // Pads to twelve decimal digits, so 42 ends in 000000000042. The fixed 4 and 8 give it the
    // form of a version 4 UUID. `n` must not be negative, as a minus sign would break that form.
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

CoreFixture::CoreFixture(qint64 nowMs, bool openStore) : store_(openStore), clock_(nowMs) {}

CoreFixture::~CoreFixture() {
    // The context is taken down only if wire() made one, and while the store and the clock, which
    // are members, still exist.
    if (wired_) AppContext::destroy();
    Repos::resetAll();
}

AppContext& CoreFixture::wire() {
    wired_ = true;
    return AppContext::create();
}

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {
Json loadEntries(const QString& path) {
    QFile f(path);
    // A missing file, broken JSON and JSON that is not an object all read as no entries. The
    // `false` below turns off parse exceptions and gives a discarded value instead.
    if (!f.open(QIODevice::ReadOnly)) return Json::object();
    const QByteArray text = f.readAll();
    Json j = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    return j.is_object() ? j : Json::object();
}

void saveEntries(const QString& path, const Json& j) {
    // QSaveFile writes to a temporary file and puts it in place on commit, so a reader finds the
    // old entries or the new ones, not half of each.
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(j.dump()));
    f.commit();
}
}  // namespace

std::optional<QString> FileSecureStorage::read(const QString& key) {
    // The file is read afresh on each call, so two objects with the same path see each other's
    // changes. An entry that is not a string counts as absent.
    const Json j = loadEntries(path_);
    auto it = j.find(key.toStdString());
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void FileSecureStorage::write(const QString& key, const QString& value) {
    // The whole file is loaded and written back, which keeps the other keys.
    Json j = loadEntries(path_);
    j[key.toStdString()] = value.toStdString();
    saveEntries(path_, j);
}

void FileSecureStorage::remove(const QString& key) {
    Json j = loadEntries(path_);
    j.erase(key.toStdString());
    saveEntries(path_, j);
}

QString testProgramPath(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUuid>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#ifndef ZELVANT_SERVER_PATH
#define ZELVANT_SERVER_PATH ""
#endif

namespace {
// Under Wine a test cannot read a Linux child's output or exit code, so the Windows build's tests
// ask a broker on the Linux side (scripts/server-broker.py) to run each server: host:port.
QString brokerAddress() { return qEnvironmentVariable("ZELVANT_TEST_SERVER_BROKER"); }

// One request to the broker: a JSON line out, a JSON line back; empty when it cannot be reached.
QJsonObject askBroker(const QJsonObject& request) {
    const QString address = brokerAddress();
    // Splits at the last colon, since the port is what follows it.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    QTcpSocket socket;
    socket.connectToHost(address.left(colon), quint16(address.mid(colon + 1).toUInt()));
    if (!socket.waitForConnected(5000)) {
        qWarning("server broker %s: %s", qPrintable(address), qPrintable(socket.errorString()));
        return {};
    }
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    QByteArray reply;
    while (!reply.endsWith('\n') && socket.waitForReadyRead(30000)) reply += socket.readAll();
    // A reply that is cut short or is not JSON becomes an empty object, so callers see a missing
    // key and treat it as failure.
    const QJsonObject answer = QJsonDocument::fromJson(reply).object();
    if (answer.contains(QStringLiteral("error")))
        qWarning("server broker: %s", qPrintable(answer.value(QStringLiteral("error")).toString()));
    return answer;
}

// One statement on the throw-away PostgreSQL server's maintenance database, through psql.
bool postgresAdmin(const QString& server, const QString& sql) {
    // -X keeps the user's own psqlrc from changing the outcome, and ON_ERROR_STOP turns a failed
    // statement into a non-zero exit code.
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                server + QStringLiteral("/postgres"), QStringLiteral("-c"), sql});
    // The exit status is checked as well because the exit code means nothing after a crash.
    return psql.waitForFinished(20000) && psql.exitStatus() == QProcess::NormalExit &&
           psql.exitCode() == 0;
}
}  // namespace

bool ReferenceServer::isBuilt() {
    return !QStringLiteral(ZELVANT_SERVER_PATH).isEmpty() || !brokerAddress().isEmpty();
}

// Starts a server and waits until its address is known. A broker takes precedence over a local
// program. Each failure returns without throwing and leaves base_ unset, so that is how a test can
// tell.
ReferenceServer::ReferenceServer(const QStringList& extraArgs) {
    if (!brokerAddress().isEmpty()) {
        const QJsonObject started =
            askBroker({{QStringLiteral("op"), QStringLiteral("start")},
                       {QStringLiteral("args"), QJsonArray::fromStringList(extraArgs)}});
        if (!started.contains(QStringLiteral("id"))) return;
        brokerId_ = started.value(QStringLiteral("id")).toInt();
        db_ = started.value(QStringLiteral("db")).toString();
        base_ = QUrl(started.value(QStringLiteral("base")).toString());
        return;
    }
    const QString program = QStringLiteral(ZELVANT_SERVER_PATH);
    if (program.isEmpty()) return;
    db_ = dir_.filePath(QStringLiteral("server.db"));
    if (const QString server = qEnvironmentVariable("ZELVANT_TEST_POSTGRES"); !server.isEmpty()) {
        // A random name keeps tests running side by side apart. Without dashes, and with a letter
        // in front, it can stand unquoted in SQL.
        const QString name = QStringLiteral("zq_") + QUuid::createUuid().toString(QUuid::Id128);
        if (!postgresAdmin(server, QStringLiteral("CREATE DATABASE ") + name)) {
            qWarning("reference server: cannot create database %s", qPrintable(name));
            return;
        }
        // Noted only once the database exists, because the destructor drops whatever is named
        // here.
        postgresServer_ = server;
        postgresDatabase_ = name;
        db_ = server + QLatin1Char('/') + name;
    }
    // One stream for both outputs, so the address line is found whichever of them it is written
    // to.
    process_.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // A crashed test must not leave its server running: it would keep the runner's pipes open.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // Port 0 lets the system choose a free port, which is why the real one has to be read from the
    // server's output.
    process_.start(
        program,
        QStringList{QStringLiteral("--db"), db_, QStringLiteral("--data"), dir_.filePath(QStringLiteral("data")),
                    QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--local")} +
            extraArgs);
    static const QRegularExpression listening(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+/api/v1/)"));
    QByteArray seen;
    // The ten seconds apply to each wait for output, not to the whole start. Output is gathered in
    // `seen` because the line may arrive in pieces; the pattern runs on past the port, so a port
    // cut in half does not match.
    while (process_.waitForReadyRead(10000)) {
        const QByteArray chunk = process_.readAll();
        seen += chunk;
        logged_ += chunk;
        if (const auto m = listening.match(QString::fromUtf8(seen)); m.hasMatch()) {
            base_ = QUrl(m.captured(1));
            return;
        }
    }
    qWarning("reference server did not start: %s", seen.constData());
}

// The server is stopped before its database is dropped, and WITH (FORCE) ends any connection still
// open to it.
ReferenceServer::~ReferenceServer() {
    if (brokerId_ > 0)
        askBroker(
            {{QStringLiteral("op"), QStringLiteral("stop")}, {QStringLiteral("id"), brokerId_}});
    if (process_.state() != QProcess::NotRunning) {
        // The server's stop waits for every idle keep-alive connection to time out (5 s) before
        // it exits. Its files are this test's temporary ones, so it is asked once and then killed.
        process_.terminate();
        if (!process_.waitForFinished(kStopGraceMs)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    if (!postgresDatabase_.isEmpty())
        postgresAdmin(postgresServer_, QStringLiteral("DROP DATABASE IF EXISTS ") +
                                           postgresDatabase_ + QStringLiteral(" WITH (FORCE)"));
}

bool ReferenceServer::createUser(const QString& email, const QString& password,
                                 const QString& firstName) {
    // The last name and the mobile number are the same for each user made here; a test that needs
    // others calls admin itself.
    return admin({QStringLiteral("create-user"), QStringLiteral("--email"), email,
                  QStringLiteral("--password"), password, QStringLiteral("--first-name"), firstName,
                  QStringLiteral("--last-name"), QStringLiteral("کریمی"),
                  QStringLiteral("--mobile"), QStringLiteral("09121234567"),
                  QStringLiteral("--fast-hash")});
}

// Runs the program a second time on the same database, beside the running server. Through the
// broker, a reply without a code becomes -1 and so counts as failure.
bool ReferenceServer::admin(const QStringList& args) {
    if (brokerId_ > 0)
        return askBroker({{QStringLiteral("op"), QStringLiteral("admin")},
                          {QStringLiteral("id"), brokerId_},
                          {QStringLiteral("args"), QJsonArray::fromStringList(args)}})
                   .value(QStringLiteral("code"))
                   .toInt(-1) == 0;
    QProcess admin;
    admin.start(QStringLiteral(ZELVANT_SERVER_PATH),
                QStringList{QStringLiteral("admin"), QStringLiteral("--db"), db_} + args);
    return admin.waitForFinished(20000) && admin.exitCode() == 0;
}

QString ReferenceServer::log() const {
    if (brokerId_ > 0)
        return askBroker({{QStringLiteral("op"), QStringLiteral("log")},
                          {QStringLiteral("id"), brokerId_}})
            .value(QStringLiteral("log"))
            .toString();
    // Reading takes the output out of the process, so it is added to what was gathered earlier;
    // otherwise a second call would lose the first one's text.
    logged_ += const_cast<QProcess&>(process_).readAll();
    return QString::fromUtf8(logged_);
}

QString ReferenceServer::lastCode(const QString& email, const QString& purpose) const {
    // Purpose and email are escaped, as a dot in an address would otherwise match any character.
    const QRegularExpression re(
        QStringLiteral("mail %1 code for %2: (\\d{6})")
            .arg(QRegularExpression::escape(purpose), QRegularExpression::escape(email)));
    QString code;
    // The log runs from oldest to newest, so the last match is the latest code. With no match the
    // result is empty.
    for (auto it = re.globalMatch(log()); it.hasNext();) code = it.next().captured(1);
    return code;
}
