#include "sync_service.h"

#include <algorithm>
#include <utility>

#include "api_server.h"

namespace zs {

int collectionIndex(const std::string& name) {
    for (size_t i = 0; i < kCollections.size(); ++i)
        if (name == kCollections[i]) return static_cast<int>(i);
    return -1;
}

PullPage SyncService::exchange(int64_t userId, int64_t cursor, std::vector<PushedRecord> pushes) {
    PullPage page;
    std::unique_lock<std::mutex> userLock;
    if (!pushes.empty())
        userLock = std::unique_lock(userLocks_[static_cast<size_t>(userId) % userLocks_.size()]);
    // The same across every process on the database: no other push of the user between chunks.
    const auto hold = pushes.empty() ? nullptr : store_.holdUser(userId);
    int64_t seq0 = 0, seq = 0;
    std::vector<std::pair<std::string, std::string>> losers;
    size_t done = 0;
    while (done < pushes.size()) {
        const size_t end = std::min(pushes.size(), done + kChunk);
        store_.transaction([&] {
            if (done == 0) seq0 = seq = store_.syncSeq(userId);
            const int64_t before = seq;
            std::vector<SyncRecord> batch;
            batch.reserve(end - done);
            for (size_t i = done; i < end; ++i) {
                auto& p = pushes[i];
                batch.push_back(
                    {p.collection, p.uuid, std::move(p.payload), p.updatedMs, p.deleted, ++seq});
            }
            // The whole chunk in one call (one statement where the store is a round trip away).
            const auto accepted = store_.putRecordsIfNewer(userId, batch);
            for (size_t i = 0; i < batch.size(); ++i) {
                const auto& p = batch[i];
                // A refused push leaves its sequence number unused; the cursor only has to grow.
                if (accepted[i]) continue;
                auto stored = store_.record(userId, p.collection, p.uuid);
                // On equal stamps the stored copy wins, here and on every client; a pusher whose
                // copy differs gets it back like one whose copy is older.
                if (stored &&
                    (stored->updatedMs > p.updatedMs ||
                     (stored->updatedMs == p.updatedMs &&
                      (stored->deleted != p.deleted || stored->payloadJson != p.payloadJson))))
                    losers.emplace_back(p.collection, p.uuid);
            }
            // Each chunk leaves the cursor covering what it stored, for pulls in between.
            if (seq != before) store_.setSyncSeq(userId, seq);
        });
        done = end;
    }

    store_.transaction([&] {
        if (pushes.empty()) seq0 = seq = store_.syncSeq(userId);
        const int64_t acceptedEnd = seq;
        // A pushed record that lost to the stored one: send the stored one back in this answer,
        // whatever the client's cursor, so that the client converges on the winner.
        std::sort(losers.begin(), losers.end());
        losers.erase(std::unique(losers.begin(), losers.end()), losers.end());
        for (const auto& [collection, uuid] : losers)
            store_.setRecordSeq(userId, collection, uuid, ++seq);
        if (seq != acceptedEnd) store_.setSyncSeq(userId, seq);
        // A cursor this server never issued (ahead of the user's sequence) starts over.
        const int64_t from = cursor > seq0 ? 0 : cursor;
        // Records stored by this very push are skipped: the client already has them.
        page.rows = store_.changesAfter(userId, from, seq0, acceptedEnd, limits::kPullPage + 1);
        page.hasMore = page.rows.size() > static_cast<size_t>(limits::kPullPage);
        if (page.hasMore) page.rows.resize(limits::kPullPage);
        page.nextCursor = page.hasMore
                              ? page.rows.back().seq
                              : std::max(seq, page.rows.empty() ? 0 : page.rows.back().seq);
    });
    return page;
}

}  // namespace zs
