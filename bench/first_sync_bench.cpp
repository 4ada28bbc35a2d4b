// A new device's first sync of a large account: the real engine, store and repositories against
// the reference server on loopback. Prints the time it took and the longest the event loop went
// without turning (what a window would feel as a stall). Asserts nothing.
//   first_sync_bench [records]     (100000 by default)
#include "api/api_client.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString records = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("100000");
    ReferenceServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "the reference server is not built\n");
        return 1;
    }
    const QString email = QStringLiteral("big@example.com"), password = QStringLiteral("password-123");
    if (!server.admin({QStringLiteral("seed-large"), QStringLiteral("--email"), email,
                       QStringLiteral("--password"), password, QStringLiteral("--records"), records,
                       QStringLiteral("--fast-hash")})) {
        std::fprintf(stderr, "seeding failed:\n%s\n", qPrintable(server.log()));
        return 1;
    }

    TempStore store;
    ApiClient client;
    client.setBaseUrl(server.base());
    SessionController session;
    session.setApiClient(&client);
    SyncEngine engine{session};
    engine.setApiClient(&client);
    await(session.login(email, password));
    // Every list open, as on a running program's screens.
    for (Collection c : kAllCollections) repoFor(c);

    qint64 longestGapNs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    ticker.start();
    const bool ok = await(engine.sync(), 600000);
    ticker.stop();
    const double seconds = double(total.nsecsElapsed()) / 1e9;

    qint64 received = 0;
    for (Collection c : kAllCollections) received += repoFor(c).count();
    std::printf("first_sync_ok %d bool\n", ok ? 1 : 0);
    std::printf("first_sync_records %lld count\n", qlonglong(received));
    std::printf("first_sync_total %.2f s\n", seconds);
    std::printf("first_sync_longest_stall %.1f ms\n", double(longestGapNs) / 1e6);
    return ok ? 0 : 1;
}
