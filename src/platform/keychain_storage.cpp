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

// QtKeychain's Windows backend files an entry under its key alone (the service is not part of
// the credential's name), and Credential Manager's names are shared by every program of the
// user: the service goes into the key there.
QString entryKey(const QString& service, const QString& key) {
#ifdef Q_OS_WIN
    return service + QLatin1Char('/') + key;
#else
    Q_UNUSED(service);
    return key;
#endif
}

[[noreturn]] void fail(const QKeychain::Job& job) {
    throw StoreError(
        StoreError::Kind::SecureStorage,
        QStringLiteral("Secure credential storage unavailable: %1").arg(job.errorString()));
}
}  // namespace

KeychainStorage::KeychainStorage(QString service) : service_(std::move(service)) {}

std::optional<QString> KeychainStorage::read(const QString& key) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(entryKey(service_, key));
    run(job);
    if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
    if (job.error() != QKeychain::NoError) fail(job);
    return job.textData();
}

void KeychainStorage::write(const QString& key, const QString& value) {
    // Refused here on every system, so what Linux keeps Windows keeps too.
    if (const qsizetype bytes = value.toUtf8().size(); bytes > kMaxValueBytes)
        throw StoreError(
            StoreError::Kind::SecureStorage,
            QStringLiteral(
                "The secure entry %1 is %2 bytes; the credential store keeps at most %3.")
                .arg(key)
                .arg(bytes)
                .arg(kMaxValueBytes));
    QKeychain::WritePasswordJob job(service_);
    job.setKey(entryKey(service_, key));
    job.setTextData(value);
    run(job);
    if (job.error() != QKeychain::NoError) fail(job);
}

void KeychainStorage::remove(const QString& key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(entryKey(service_, key));
    run(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) fail(job);
}
