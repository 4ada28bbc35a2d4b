// Whole-account backup benchmark: N envelopes of about 400 bytes over the thirteen collections,
// sealed with the standard Argon2id cost and opened again; the key derivation alone as well.
//   backup_bench [--count N]
#include "backup/account_backup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <cstdio>

// An empty account is sealed first, then the filled one, and the second file is opened again. The
// exit code depends on that round trip, so a run whose records don't all come back fails instead
// of just printing figures.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int count = 100000;
    const QStringList args = app.arguments();
    // indexOf gives -1 when the option is absent, and a trailing --count without a value keeps the
    // default.
    if (const auto i = args.indexOf(QStringLiteral("--count")); i > 0 && i + 1 < args.size())
        count = args[i + 1].toInt();

    BackupContents c;
    for (Collection col : kAllCollections) c.records.push_back({col, {}});
    const std::string text(300, 'x');
    for (int i = 0; i < count; ++i) {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Records are dealt round the collections in turn: with thirteen, record 0 and record 13
        // both land in the first.
        c.records[size_t(i) % c.records.size()].envelopes.push_back(
            StoredRecord{uuid, Json{{"uuid", uuid.toStdString()}, {"title", text}, {"n", i}},
                         1000 + i, false, i % 3 == 0});
    }
    const QString pass = QStringLiteral("a passphrase of some length");

    QElapsedTimer t;
    BackupContents empty;
    t.start();
    // With no records to write, what remains is nearly all key derivation.
    const QByteArray small = AccountBackup::seal(empty, pass);
    std::printf("backup_kdf_standard %lld ms\n", t.elapsed());

    t.restart();
    const QByteArray file = AccountBackup::seal(c, pass);
    std::printf("backup_seal_%d %lld ms\n", count, t.elapsed());
    std::printf("backup_file_%d %lld KiB\n", count, qint64(file.size() / 1024));
    t.restart();
    const BackupContents back = AccountBackup::open(file, pass);
    std::printf("backup_open_%d %lld ms\n", count, t.elapsed());
    return back.recordCount() == count && small.size() > 0 ? 0 : 1;
}
