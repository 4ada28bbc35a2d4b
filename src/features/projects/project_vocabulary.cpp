/*
 * Maps project statuses, budget types and milestone statuses to names, translation keys, labels
 * and colours. Enum values serve directly as indexes into the tables, so each table must keep its
 * enum's order and length. ProjectWords works on enums for C++ callers; ProjectVocabulary takes
 * names from QML, converts them with the FromName functions and forwards to it.
 */
#include "project_vocabulary.h"

#include "repos/repos.h"
#include "utils/localization.h"

namespace ProjectWords {

namespace {
// Whole keys, so the check for missing translations can see them.
constexpr const char* kStatusKeys[] = {"projects.status_lead",   "projects.status_active",
                                       "projects.status_paused", "projects.status_review",
                                       "projects.status_done",   "projects.status_canceled"};
// Written as 0xRRGGBB without alpha: QColor's QRgb constructor ignores alpha and makes the colour
// opaque. The order is that of kStatusKeys, so 0x1DB954 belongs to active.
constexpr QRgb kStatusColors[] = {0x8B5CF6, 0x1DB954, 0x64748B, 0xF59E0B, 0x3B82F6, 0xC2410C};
constexpr const char* kBudgetKeys[] = {"projects.budget_fixed", "projects.budget_hourly",
                                       "projects.budget_retainer"};
// Picked by the MilestoneStatus value: 3 gives "milestones.status_approved".
constexpr const char* kMilestoneKeys[] = {
    "milestones.status_pending", "milestones.status_in_progress", "milestones.status_delivered",
    "milestones.status_approved", "milestones.status_paid"};
}  // namespace

// Names the finished statuses, so a status added to the enum counts as open until it is listed
// here. ProjectForm's closing warnings depend on this split.
bool isOpen(ProjectStatus s) {
    return s != ProjectStatus::done && s != ProjectStatus::canceled;
}

QString statusName(ProjectStatus s) {
    return QString::fromLatin1(kProjectStatusNames[std::size_t(s)]);
}

// The match is exact, letter case included: "active" is found, "Active" gives none.
std::optional<ProjectStatus> statusFromName(const QString& name) {
    for (std::size_t i = 0; i < kProjectStatusNames.size(); ++i)
        if (name == QLatin1String(kProjectStatusNames[i])) return ProjectStatus(i);
    return std::nullopt;
}

QString statusKey(ProjectStatus s) {
    return QString::fromLatin1(kStatusKeys[std::size_t(s)]);
}

// Translated at each call, so a label kept by the caller does not follow a later language change.
QString statusLabel(ProjectStatus s) {
    return tr_(statusKey(s));
}

QColor statusColor(ProjectStatus s) {
    return QColor(kStatusColors[std::size_t(s)]);
}

QString budgetTypeName(BudgetType t) {
    return QString::fromLatin1(kBudgetTypeNames[std::size_t(t)]);
}

std::optional<BudgetType> budgetTypeFromName(const QString& name) {
    for (std::size_t i = 0; i < kBudgetTypeNames.size(); ++i)
        if (name == QLatin1String(kBudgetTypeNames[i])) return BudgetType(i);
    return std::nullopt;
}

QString budgetTypeLabel(BudgetType t) {
    return tr_(QString::fromLatin1(kBudgetKeys[std::size_t(t)]));
}

QString milestoneStatusKey(MilestoneStatus s) {
    return QString::fromLatin1(kMilestoneKeys[std::size_t(s)]);
}

QString milestoneStatusLabel(MilestoneStatus s) {
    return tr_(milestoneStatusKey(s));
}

// Saves a changed copy at once, without the closing questions that ProjectForm::submit() asks. The
// equality test spares a save, and the change notice it could cause, when nothing differs.
bool setStatus(const QString& projectUuid, ProjectStatus status) {
    auto& repo = projectsRepoProvider();
    const auto project = repo.byUuid(projectUuid);
    if (!project || project->status == status) return false;
    repo.save(project->copyWith({.status = status}));
    return true;
}

}  // namespace ProjectWords

QString ProjectVocabulary::statusLabel(const QString& status) const {
    const auto s = ProjectWords::statusFromName(status);
    return s ? ProjectWords::statusLabel(*s) : QString();
}

// An unknown name gives an invalid QColor, which callers can tell from a real one with isValid().
QColor ProjectVocabulary::statusColor(const QString& status) const {
    const auto s = ProjectWords::statusFromName(status);
    return s ? ProjectWords::statusColor(*s) : QColor();
}

QString ProjectVocabulary::budgetTypeLabel(const QString& type) const {
    const auto t = ProjectWords::budgetTypeFromName(type);
    return t ? ProjectWords::budgetTypeLabel(*t) : QString();
}

// Built anew at each call, with labels in the language of that moment.
QVariantList ProjectVocabulary::statuses() const {
    QVariantList out;
    for (std::size_t i = 0; i < kProjectStatusNames.size(); ++i) {
        const auto s = ProjectStatus(i);
        out << QVariantMap{{QStringLiteral("value"), ProjectWords::statusName(s)},
                           {QStringLiteral("label"), ProjectWords::statusLabel(s)},
                           {QStringLiteral("color"), ProjectWords::statusColor(s)}};
    }
    return out;
}

bool ProjectVocabulary::setStatus(const QString& projectUuid, const QString& status) const {
    const auto s = ProjectWords::statusFromName(status);
    // An unknown name stops at the first test, so the empty optional is never dereferenced and
    // nothing is saved.
    return s && ProjectWords::setStatus(projectUuid, *s);
}
