/*
 * Keeps the local records and the server in step and publishes how that is going. Local edits are
 * reported with noteLocalChange, which waits for a quiet moment; sync starts a pass directly, and
 * syncIfStale only if the last attempt is old enough. The results come back through SyncInfo and
 * infoChanged, and resetForLogout returns the engine to its initial status.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class ApiClient;
class SessionController;

// The published sync status.
struct SyncInfo {
    bool syncing = false;
    std::optional<QDateTime> lastSyncAt;
    bool lastFailed = false;
    int pendingCount = 0;
    // Records pulled so far by the running pass: progress for a long first sync.
    int received = 0;

    // An absent argument keeps the current value. The last sync time and the received count are
    // always carried over, so changing them takes another way.
    SyncInfo copyWith(std::optional<bool> syncing, std::optional<bool> lastFailed, std::optional<int> pendingCount) const {
        return {syncing.value_or(this->syncing), lastSyncAt, lastFailed.value_or(this->lastFailed),
                pendingCount.value_or(this->pendingCount), received};
    }
    bool operator==(const SyncInfo&) const = default;
};

// Pushes dirty records and pulls the server's changes with POST "sync"; decides when to.
class SyncEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool syncing READ syncing NOTIFY infoChanged)
    Q_PROPERTY(bool lastFailed READ lastFailed NOTIFY infoChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY infoChanged)
    Q_PROPERTY(QDateTime lastSyncAt READ lastSyncAtValue NOTIFY infoChanged)
    Q_PROPERTY(int received READ received NOTIFY infoChanged)

public:
    using ms = std::chrono::milliseconds;
    // The engine's delays; tests shorten them instead of waiting.
    struct Timing {
        // Quiet time after the latest local change.
        ms debounce{6000};
        // Wait before the follow-up to a pass during which another was asked for.
        ms rerun{2000};
        ms staleInterval{30000};
        // Wait after a failed pass, used only while records are unsent.
        ms retry{120000};
        // The smallest age of the last attempt at which a due retry still runs.
        ms retryStaleInterval{10000};
    };
    // Most records sent per collection in one pass.
    static constexpr int kBatch = 500;

    SyncEngine(SessionController& session, QObject* parent = nullptr);

    const SyncInfo& info() const { return info_; }
    bool syncing() const { return info_.syncing; }
    bool lastFailed() const { return info_.lastFailed; }
    int pendingCount() const { return info_.pendingCount; }
    int received() const { return info_.received; }
    // An invalid date when no sync is known.
    QDateTime lastSyncAtValue() const { return info_.lastSyncAt.value_or(QDateTime()); }

    Q_INVOKABLE QCoro::Task<bool> sync();
    QCoro::Task<bool> syncIfStale(std::optional<ms> minInterval = std::nullopt);
    void noteLocalChange();
    void resetForLogout();

    void setTiming(Timing timing) { timing_ = timing; }
    const Timing& timing() const { return timing_; }
    void setApiClient(ApiClient* client) { api_ = client; }
    const QTimer& debounceTimer() const { return debounce_; }
    const QTimer& retryTimer() const { return retry_; }

signals:
    void infoChanged();

private:
    QCoro::Task<bool> body();
    void setInfo(SyncInfo next);
    void scheduleRetry();
    bool sessionChanged(int epoch) const;

    // Held by reference, so the session must outlive the engine.
    SessionController& session_;
    ApiClient* api_ = nullptr;
    Timing timing_;
    SyncInfo info_;
    // Start of the latest pass, whatever its result; kept in memory only.
    std::optional<QDateTime> lastAttemptAt_;
    QTimer debounce_;
    QTimer retry_;
    bool rerunRequested_ = false;
};
