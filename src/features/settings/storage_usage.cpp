/*
 * Presents a usage report held by a state object, reading it afresh at each call and keeping no
 * copy. A change of the state and a change of language both raise the one changed() signal, since
 * the texts depend on each. The constructor starts watching the state and the destructor stops it,
 * so the state must outlive this object.
 */
#include "storage_usage.h"

#include "attachments/attachment_service.h"
#include "session/profile_rules.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <algorithm>

StorageUsage::StorageUsage(QObject* parent) : StorageUsage(storageInfoProvider(), parent) {}

StorageUsage::StorageUsage(StorageInfoState& state, QObject* parent) : QObject(parent), state_(state) {
    connect(&state_, &StorageInfoState::changed, this, &StorageUsage::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &StorageUsage::changed);
    // The signals are connected first, so a change raised by watch() itself is not missed.
    state_.watch();
}

StorageUsage::~StorageUsage() { state_.unwatch(); }

bool StorageUsage::loading() const { return state_.phase() == StorageInfoState::Phase::loading; }
bool StorageUsage::failed() const { return state_.phase() == StorageInfoState::Phase::failed; }
bool StorageUsage::ready() const { return state_.phase() == StorageInfoState::Phase::ready && state_.info(); }

bool StorageUsage::unlimited() const {
    const auto& info = state_.info();
    // A report without a limit counts as unlimited, so code that has a report and gets false here
    // may dereference the limit.
    return info && (info->unlimited || !info->limit);
}

QString StorageUsage::size(qint64 bytes) { return Formats::faDigitsIfFa(AttachmentService::humanSize(bytes)); }

QString StorageUsage::usedText() const {
    const auto& info = state_.info();
    if (!info) return {};
    if (unlimited())
        return tr_(QStringLiteral("settings.storage_used_unlimited"), {{QStringLiteral("used"), size(info->used)}});
    return tr_(QStringLiteral("settings.storage_used"),
               {{QStringLiteral("used"), size(info->used)}, {QStringLiteral("limit"), size(*info->limit)}});
}

QString StorageUsage::hint() const {
    const auto& info = state_.info();
    if (!info) return {};
    if (unlimited()) return tr_(QStringLiteral("settings.storage_unlimited_hint"));
    return tr_(QStringLiteral("settings.storage_hint"), {{QStringLiteral("max"), size(info->maxFileBytes)}});
}

double StorageUsage::ratio() const {
    const auto& info = state_.info();
    if (!info || unlimited()) return 0;
    // A limit of zero or less cannot serve as a divisor, so the bar is drawn full.
    if (*info->limit <= 0) return 1;
    // 750 used of 1000 gives 0.75; 1200 of 1000 is held at 1.
    return std::clamp(double(info->used) / double(*info->limit), 0.0, 1.0);
}

bool StorageUsage::nearlyFull() const {
    const auto& info = state_.info();
    return info && !unlimited() && ProfileRules::storageNearlyFull(info->used, info->limit);
}

void StorageUsage::refresh() { state_.refresh(); }

void StorageUsage::reload() { state_.reload(); }
