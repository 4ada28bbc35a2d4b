/*
 * Connects the running timer to QML and decides what happens when the user wants to go on while a
 * timer already runs. TimerState keeps no timer data of its own: it reads the controller on each
 * call and passes the actions on to it. The controller's changes and the ticks come back as
 * changed() and ticked(). Without a controller the getters give idle values and the actions do
 * nothing.
 */
#include "timer_sheets.h"

#include "app_context.h"
#include "repos/repos.h"
#include "utils/formats.h"
#include "utils/localization.h"

namespace TimerSheetRules {

// The order of the checks matters: cancel refuses even when the timer is gone, and a timer is
// compared by its start before discard or save may touch it.
Outcome afterDialog(Choice choice, const QDateTime& askedAbout, const std::optional<ActiveTimer>& now) {
    if (choice == Choice::cancel) return Outcome::refuse;
    if (!now) return Outcome::allow;
    if (now->startedAt != askedAbout) return Outcome::refuse;
    return choice == Choice::discard ? Outcome::discardThenAllow : Outcome::saveThenAllow;
}

QString title(const TimerController& timer) {
    const QString t = timer.title();
    return t.isEmpty() ? tr_(QStringLiteral("timer.title")) : t;
}

QVariantList openProjects() {
    QVariantList out;
    for (const Project& p : *projectsRepoProvider().items()) {
        if (p.status == ProjectStatus::done || p.status == ProjectStatus::canceled) continue;
        out << QVariantMap{{QStringLiteral("value"), p.uuid}, {QStringLiteral("label"), p.title}};
    }
    return out;
}

}  // namespace TimerSheetRules

TimerState::TimerState(QObject* parent)
    : TimerState(AppContext::instance() ? &AppContext::instance()->timer() : nullptr,
                 AppContext::instance() ? &AppContext::instance()->timerTick() : nullptr, parent) {}

TimerState::TimerState(TimerController* timer, TimerTick* tick, QObject* parent)
    : QObject(parent), timer_(timer), tick_(tick) {
    if (timer_) {
        // elapsed is announced by ticked() alone, so it is emitted here too; after a discard no
        // further tick would refresh the shown time.
        connect(timer_, &TimerController::changed, this, [this] {
            follow();
            emit changed();
            emit ticked();
        });
    }
    // The titles follow renames of the task or project.
    connect(tasksRepoProvider().notifier(), &RepoNotifier::changed, this, &TimerState::changed);
    connect(projectsRepoProvider().notifier(), &RepoNotifier::changed, this, &TimerState::changed);
    // A timer may already exist at construction, before any change is signalled, so the tick is
    // hooked up here as well.
    follow();
}

// The tick runs only while somebody listens: only while a timer exists.
void TimerState::follow() {
    const bool want = tick_ && active();
    // The connection is made only once; a second one would emit ticked() twice per tick. A paused
    // timer still counts as active and stays connected.
    if (want && !tickConnection_)
        tickConnection_ = connect(tick_, &TimerTick::tick, this, &TimerState::ticked);
    else if (!want && tickConnection_) {
        disconnect(tickConnection_);
        tickConnection_ = {};
    }
}

QString TimerState::title() const {
    return timer_ ? TimerSheetRules::title(*timer_) : tr_(QStringLiteral("timer.title"));
}

double TimerState::startedAtMs() const {
    // A double holds whole numbers exactly up to 2^53, far above today's milliseconds, so the
    // value survives the trip through QML and back into resolveRunning().
    return timer_ && timer_->value() ? double(timer_->value()->startedAt.toMSecsSinceEpoch()) : 0;
}

QString TimerState::elapsedText() const { return Formats::clock(qint64(elapsed())); }

void TimerState::start(const QString& projectUuid, const QString& taskUuid) {
    if (!timer_ || projectUuid.isEmpty()) return;
    timer_->start(projectUuid, taskUuid.isEmpty() ? std::nullopt : std::optional(taskUuid));
}

void TimerState::pause() {
    if (timer_) timer_->pause();
}

void TimerState::resume() {
    if (timer_) timer_->resume();
}

void TimerState::discard() {
    if (timer_) timer_->discard();
}

QString TimerState::stop(bool billable, const QString& note) {
    if (!timer_) return QStringLiteral("none");
    try {
        return timer_->stop(billable, note) ? QStringLiteral("saved") : QStringLiteral("none");
    } catch (const std::exception&) {
        return QStringLiteral("failed");
    }
}

QString TimerState::resolveRunning(const QString& choice, double askedAboutMs) {
    using namespace TimerSheetRules;
    // Any text other than "save" or "discard" counts as cancel, so an unknown answer leaves the
    // timer alone.
    const Choice c = choice == QLatin1String("save")      ? Choice::save
                     : choice == QLatin1String("discard") ? Choice::discard
                                                          : Choice::cancel;
    const std::optional<ActiveTimer> now = timer_ ? timer_->value() : std::nullopt;
    switch (afterDialog(c, QDateTime::fromMSecsSinceEpoch(qint64(askedAboutMs)), now)) {
    case Outcome::refuse: return QStringLiteral("refuse");
    case Outcome::allow: return QStringLiteral("allow");
    case Outcome::discardThenAllow:
        // timer_ is not null here: this outcome needs a value in now, which only a live controller
        // supplies.
        timer_->discard();
        return QStringLiteral("allow");
    case Outcome::saveThenAllow: {
        // The dialog gives no details, so the old timer is saved as billable with an empty note.
        // "failed" is passed on unchanged.
        const QString stopped = stop(true, QString());
        return stopped == QLatin1String("saved") ? QStringLiteral("allowSaved")
               : stopped == QLatin1String("none") ? QStringLiteral("allow")
                                                  : stopped;
    }
    }
    return QStringLiteral("refuse");
}
