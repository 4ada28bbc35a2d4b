#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class ReferenceServer;

// One seeded run of three devices against the reference server: random creates, field-level
// edits (checklist items included) and deletes, offline periods (some long), one stale device
// that rarely syncs, skewed and moving clocks, syncs in random order; then every device syncs
// until nothing is left to send and a fresh device reads back what the server holds.
struct ConvergenceResult {
    bool ran = false;     // false: the run could not be set up (account, sign-in, a final sync)
    int divergences = 0;  // live records (or their absence) that differ from the server's
    // Field edits missing from what the server holds at the end: an edit may only be replaced
    // by one made on a device that had it, or by an edit of the same field on another device
    // made without seeing it (then either may stand), or go with a deletion made by a device
    // that had it.
    int lostFieldEdits = 0;
    int records = 0;      // live records the server holds at the end
    int operations = 0;   // edits, creates and deletes made on the devices
    QStringList details;  // the first few differences, for the failure message
    QString setupError;
};

ConvergenceResult runSyncConvergence(ReferenceServer& server, std::uint32_t seed, int steps = 80);
