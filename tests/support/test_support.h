#pragma once

#include "db/local_store.h"
#include "db/memory_secure_storage.h"

#include <QTemporaryDir>

#include <memory>

// A store on real files in a fresh temporary folder, with in-memory secure entries.
// Opens on construction, shuts down and resets the clocks on destruction.
class TempStore {
public:
    explicit TempStore(bool open = true);
    ~TempStore();

    void open();
    void reopen();  // shut down and open again on the same files and keys
    void close();

    QString documentsDir() const { return dir_.path(); }
    QString folder() const;
    std::shared_ptr<MemorySecureStorage> secure() const { return secure_; }

private:
    QTemporaryDir dir_;
    std::shared_ptr<MemorySecureStorage> secure_ = std::make_shared<MemorySecureStorage>();
};

// Stands the machine clock at a fixed instant that tests move by hand.
class FakeClock {
public:
    explicit FakeClock(qint64 ms);
    ~FakeClock();
    void set(qint64 ms) { ms_ = ms; }
    void advance(qint64 ms) { ms_ += ms; }
    qint64 ms() const { return ms_; }

private:
    qint64 ms_;
};

// A fixed, valid version-4 uuid per number: "00000000-0000-4000-8000-000000000042".
QString testUuid(int n);

class AppContext;

// One test's core world: a store on temporary files, the clock stood at `nowMs`, and the
// repositories, which read that store on first use. Everything is undone on destruction, in
// the right order (wiring, repositories, clock, store), so a test or its init() needs only
// `CoreFixture fx;` or a std::optional<CoreFixture> member.
class CoreFixture {
public:
    static constexpr qint64 kDefaultNow = 1750000000000;  // 2025-06-15, a Sunday

    explicit CoreFixture(qint64 nowMs = kDefaultNow, bool openStore = true);
    ~CoreFixture();
    CoreFixture(const CoreFixture&) = delete;
    CoreFixture& operator=(const CoreFixture&) = delete;

    TempStore& store() { return store_; }
    FakeClock& clock() { return clock_; }
    // The application wiring over this store (AppContext::create), for tests of the parts
    // that meet there; destroyed with the fixture.
    AppContext& wire();

private:
    TempStore store_;
    FakeClock clock_;
    bool wired_ = false;
};

// Secure entries kept in a JSON file, so a child process can share the parent's store key.
class FileSecureStorage : public SecureStorage {
public:
    explicit FileSecureStorage(QString path) : path_(std::move(path)) {}
    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    QString path_;
};

// Runs a store-test child program next to the test binary and returns its exit code.
QString testProgramPath(const QString& name);

#include <QProcess>
#include <QUrl>

// The reference account server started for one test on a free loopback port, with its own
// database and files in a temporary folder; when ZELVANT_TEST_SERVER_BROKER names the server
// broker (host:port, the Windows build's tests under Wine), the broker starts it on Linux.
class ReferenceServer {
public:
    // `extraArgs` go to the server's command line, such as "--debug-clock".
    explicit ReferenceServer(const QStringList& extraArgs = {});
    ~ReferenceServer();
    bool isRunning() const { return base_.isValid(); }
    // False in builds without the server (the sanitizer build): such tests skip.
    static bool isBuilt();
    QUrl base() const { return base_; }  // http://127.0.0.1:<port>/api/v1/
    // A verified account, made with the administrator command.
    bool createUser(const QString& email, const QString& password,
                    const QString& firstName = QStringLiteral("سارا"));
    bool admin(const QStringList& args);  // zelvant-server admin --db <db> <args>
    // The server's --db: a SQLite file of the test or, when ZELVANT_TEST_POSTGRES names a
    // throw-away PostgreSQL server, a database made on it for this server and dropped after it.
    QString db() const { return db_; }
    QString log() const;  // everything it printed so far
    // The latest code mailed to `email` for `purpose` ("verify", "login", "reset"), from the log.
    QString lastCode(const QString& email, const QString& purpose) const;

private:
    // A server without open connections exits within this after SIGTERM.
    static constexpr int kStopGraceMs = 200;

    mutable QByteArray logged_;
    QTemporaryDir dir_;
    QString db_;
    QString postgresServer_, postgresDatabase_;
    QProcess process_;
    int brokerId_ = 0;  // the broker's number for a server it runs for this test
    QUrl base_;
};

#include <QCoro/QCoroTask>
#include <QTest>

#include <exception>
#include <optional>
#include <stdexcept>

// Runs a coroutine to its end on the test's event loop and hands back its result or error.
template <typename T>
T await(QCoro::Task<T>&& task, int timeoutMs = 30000) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto started = runner();
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        throw std::runtime_error("coroutine timed out");
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<void>&& task, int timeoutMs = 30000) {
    await(
        [](QCoro::Task<void> t) -> QCoro::Task<bool> {
            co_await std::move(t);
            co_return true;
        }(std::move(task)),
        timeoutMs);
}
