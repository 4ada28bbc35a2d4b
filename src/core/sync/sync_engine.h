#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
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
    // Why the last sync failed: "network" (offline), "server", "certificate" or "signed_out";
    // empty after a success.
    QString failure;
    // When the next attempt after a failure is due, if one is.
    std::optional<QDateTime> retryAt;

    SyncInfo copyWith(std::optional<bool> syncing, std::optional<bool> lastFailed,
                      std::optional<int> pendingCount) const {
        return {syncing.value_or(this->syncing),
                lastSyncAt,
                lastFailed.value_or(this->lastFailed),
                pendingCount.value_or(this->pendingCount),
                received,
                failure,
                retryAt};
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
    Q_PROPERTY(QString failure READ failure NOTIFY infoChanged)

public:
    using ms = std::chrono::milliseconds;
    // The engine's delays; tests shorten them instead of waiting.
    struct Timing {
        ms debounce{6000};
        ms rerun{2000};
        ms staleInterval{30000};
        ms retryMin{10000};  // back-off after failures, doubling from retryMin up to retryMax
        ms retryMax{600000};
        ms retryStaleInterval{10000};
        ms freshPull{60000};  // pulls while the window is in front
        ms focusGap{5000};    // a focus pull skipped when an attempt was this recent
    };
    static constexpr int kBatch = 500;
    // Push rounds in one sync: a push that lost is merged and sent again, this often at most.
    static constexpr int kPushRounds = 3;
    // The longest wait a server's Retry-After may impose.
    static constexpr ms kMaxRetryAfter{3600000};

    // The wait before the next attempt after `failures` failures in a row (at least 1):
    // doubling from retryMin, capped at retryMax, spread by `jitter` in [0, 1) over ±20 %, never
    // below retryMin; a server's Retry-After extends it.
    static ms backoffDelay(const Timing& timing, int failures, double jitter,
                           std::optional<ms> retryAfter);

    SyncEngine(SessionController& session, QObject* parent = nullptr);

    const SyncInfo& info() const { return info_; }
    bool syncing() const { return info_.syncing; }
    bool lastFailed() const { return info_.lastFailed; }
    int pendingCount() const { return info_.pendingCount; }
    int received() const { return info_.received; }
    QString failure() const { return info_.failure; }
    QDateTime lastSyncAtValue() const { return info_.lastSyncAt.value_or(QDateTime()); }

    Q_INVOKABLE QCoro::Task<bool> sync();
    QCoro::Task<bool> syncIfStale(std::optional<ms> minInterval = std::nullopt);
    void noteLocalChange();
    void resetForLogout();
    // While the window is in front: a pull at once and then every freshPull; never while a sync
    // runs or while a failure's back-off lasts.
    void setForeground(bool foreground);
    // Before a sign-out: waits for a sync under way, then syncs once more whatever the back-off;
    // the records still unsent afterwards (what the sign-out would lose).
    QCoro::Task<int> pushBeforeSignOut();
    void pullIfIdle();
    // Whether a sync of this session has pulled every page. `fn` runs at once unless the first
    // sync is under way, then once it has pulled every page or failed (not after `context` is
    // gone).
    bool pulledAll() const { return pulledAll_; }
    void afterFirstPull(QObject* context, std::function<void()> fn);

    void setTiming(Timing timing) { timing_ = timing; }
    const Timing& timing() const { return timing_; }
    void setApiClient(ApiClient* client) { api_ = client; }
    const QTimer& debounceTimer() const { return debounce_; }
    const QTimer& retryTimer() const { return retry_; }
    const QTimer& freshTimer() const { return fresh_; }
    int failuresInRow() const { return failures_; }

signals:
    void infoChanged();
    // The first sync of the session that pulled every page, or the first attempt that failed.
    void firstPullSettled();

private:
    QCoro::Task<bool> body();
    void setInfo(SyncInfo next);
    void scheduleRetry(std::optional<ms> retryAfter);
    bool sessionChanged(int epoch) const;
    bool backingOff() const;
    void settleFirstPull();

    SessionController& session_;
    ApiClient* api_ = nullptr;
    Timing timing_;
    SyncInfo info_;
    std::optional<QDateTime> lastAttemptAt_;
    QTimer debounce_;
    QTimer retry_;
    QTimer fresh_;
    bool rerunRequested_ = false;
    int failures_ = 0;
    std::optional<QDateTime> backoffUntil_;
    bool pulledAll_ = false;
    bool firstPullSettled_ = false;
};
