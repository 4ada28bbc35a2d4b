// Runs the three-device sync simulation over many seeds against one reference server and
// prints how many runs ended with devices that disagree with the server, and how many field edits
// the server lost. Asserts nothing.
//   sync_convergence_bench [seeds=200] [first-seed=1] [steps=80]
#include "sync_convergence.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

// Runs the seeds one after another against a single server process, adding each run's counts to
// the totals. Details of a bad run go to standard error and the totals to standard output, so the
// figures can be read on their own. The exit status is 2 when the server is missing or does not
// start, and 0 otherwise, even when devices diverged.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zelvant.sync.warning=false"));
    const QStringList args = app.arguments();
    const int seeds = args.size() > 1 ? args[1].toInt() : 200;
    const uint first = args.size() > 2 ? args[2].toUInt() : 1;
    const int steps = args.size() > 3 ? args[3].toInt() : 80;
    if (!ReferenceServer::isBuilt()) {
        std::fprintf(stderr, "reference server not built\n");
        return 2;
    }
    ReferenceServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "reference server did not start\n");
        return 2;
    }
    int divergent = 0, divergences = 0, failed = 0, lost = 0;
    long records = 0, operations = 0;
    for (int i = 0; i < seeds; ++i) {
        // With first 5 and 3 seeds, runs 5, 6 and 7. A seed named in the output can be run alone
        // by passing 1, that seed and the same steps.
        const uint seed = first + uint(i);
        const ConvergenceResult r = runSyncConvergence(server, seed, steps);
        // A run that could not be set up counts as failed only; it adds nothing to the other
        // totals.
        if (!r.ran) {
            ++failed;
            std::fprintf(stderr, "seed %u: %s\n", seed, qPrintable(r.setupError));
            continue;
        }
        records += r.records;
        operations += r.operations;
        lost += r.lostFieldEdits;
        if (r.divergences == 0 && r.lostFieldEdits == 0) continue;
        // Counts the seed once however many divergences it had; a seed that only lost edits is
        // reported but not counted here.
        divergent += r.divergences != 0 ? 1 : 0;
        divergences += r.divergences;
        std::fprintf(stderr, "seed %u: %d divergences, %d lost field edits\n", seed, r.divergences,
                     r.lostFieldEdits);
        for (const QString& d : r.details) std::fprintf(stderr, "  %s\n", qPrintable(d));
    }
    std::printf("sync_convergence_seeds %d count\n", seeds);
    std::printf("sync_convergence_failed_runs %d count\n", failed);
    std::printf("sync_convergence_operations %ld count\n", operations);
    std::printf("sync_convergence_records %ld count\n", records);
    std::printf("sync_convergence_divergent_seeds %d count\n", divergent);
    std::printf("sync_convergence_divergences %d count\n", divergences);
    std::printf("sync_convergence_lost_field_edits %d count\n", lost);
    return 0;
}
