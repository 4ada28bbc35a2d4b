/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. Reading, writing and removing each
 * build a job on the stack, run it to its end in a nested event loop and only then look at its
 * error. A missing entry is an ordinary outcome for reading and removing; other errors leave as
 * StoreError.
 */
#include "keychain_storage.h"

#include "db/store_error.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {
// The store opens before any window exists, so waiting here freezes nothing.
void run(QKeychain::Job& job) {
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack and is still asked for its error and text after
    // finishing, so it must not delete itself.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
}

[[noreturn]] void fail(const QKeychain::Job& job) {
    throw StoreError(StoreError::Kind::SecureStorage,
                     QStringLiteral("Secure credential storage unavailable: %1").arg(job.errorString()));
}
}  // namespace

KeychainStorage::KeychainStorage(QString service) : service_(std::move(service)) {}

std::optional<QString> KeychainStorage::read(const QString& key) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(key);
    run(job);
    if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
    if (job.error() != QKeychain::NoError) fail(job);
    return job.textData();
}

void KeychainStorage::write(const QString& key, const QString& value) {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(key);
    job.setTextData(value);
    run(job);
    if (job.error() != QKeychain::NoError) fail(job);
}

void KeychainStorage::remove(const QString& key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(key);
    run(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) fail(job);
}
