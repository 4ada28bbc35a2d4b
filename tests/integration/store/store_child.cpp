// Child process for the store tests: holds the store open, or writes a burst of records and
// reports each completed write, until it is killed.
#include "test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 64;
    const QString mode = args[1];
    LocalStore::configure({args[2], std::make_shared<FileSecureStorage>(args[3])});
    try {
        LocalStore::init();
    } catch (const StoreError& e) {
        fprintf(stdout, "error %d %s\n", int(e.kind()), qPrintable(e.message()));
        fflush(stdout);
        return e.kind() == StoreError::Kind::Locked ? 3 : 2;
    }
    if (mode == QLatin1String("open")) return 0;
    if (mode == QLatin1String("hold")) {
        fprintf(stdout, "open\n");
        fflush(stdout);
        QThread::sleep(60);
        return 0;
    }
    // burst: uuids are derived from the index, payloads grow with it so frames vary in size.
    for (int i = 0;; ++i) {
        const QString uuid = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        Json payload = {{"uuid", uuid.toStdString()}, {"n", i}, {"pad", std::string(size_t(i % 700), 'x')}};
        LocalStore::put(Collection::Tasks, uuid, payload);
        if (i % 3 == 0) LocalStore::setSetting(QStringLiteral("last"), QString::number(i));
        fprintf(stdout, "%d\n", i);
        fflush(stdout);
    }
}
