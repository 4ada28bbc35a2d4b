#pragma once

#include "models/milestone.h"
#include "models/project.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

// The words and colours every project screen uses for a project's status, budget type and
// milestone status, and the one quick status change (the card's chip, the detail screen).
namespace ProjectWords {

// lead, active, paused and review are open; done and canceled are finished.
bool isOpen(ProjectStatus s);
QString statusName(ProjectStatus s);
std::optional<ProjectStatus> statusFromName(const QString& name);
QString statusKey(ProjectStatus s);  // "projects.status_…"
QString statusLabel(ProjectStatus s);
QColor statusColor(ProjectStatus s);
QString budgetTypeName(BudgetType t);
std::optional<BudgetType> budgetTypeFromName(const QString& name);
QString budgetTypeLabel(BudgetType t);
QString milestoneStatusKey(MilestoneStatus s);
QString milestoneStatusLabel(MilestoneStatus s);

// Days close to a deadline are shown in this colour (three days or fewer).
inline constexpr QRgb kSoonColor = 0xF59E0B;

// Saves the project with only its status changed; false (and nothing saved) when the status is
// already that one or the project is gone.
bool setStatus(const QString& projectUuid, ProjectStatus status);

}  // namespace ProjectWords

// The same for QML: labels, colours and the status options of the pickers and chips.
class ProjectVocabulary : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString soonColor READ soonColor CONSTANT)

public:
    using QObject::QObject;

    QString soonColor() const { return QColor(ProjectWords::kSoonColor).name(); }
    // "" for an unknown name.
    Q_INVOKABLE QString statusLabel(const QString& status) const;
    Q_INVOKABLE QColor statusColor(const QString& status) const;
    Q_INVOKABLE QString budgetTypeLabel(const QString& type) const;
    // The six statuses in their fixed order: [{ value, label, color }].
    Q_INVOKABLE QVariantList statuses() const;
    // The quick change of the status picker: true when something was saved.
    Q_INVOKABLE bool setStatus(const QString& projectUuid, const QString& status) const;
};
