#pragma once

#include "models/project_template.h"
#include "repos/entity_repo.h"

#include <optional>
#include <vector>

// Saving a project's commercial terms under a name, and how a template is listed.
namespace ProjectTemplates {

// Saves the project's terms under the trimmed name. A template of exactly that name (letter case
// included) is replaced, keeping its uuid. None, and nothing saved, when the name is blank
// ("validation.name_required").
std::optional<ProjectTemplate> saveFromProject(EntityRepo<ProjectTemplate>& templates,
                                               const Project& project, const QString& name);

// By name, ordinal text comparison.
std::vector<ProjectTemplate> sortedByName(const RecordList<ProjectTemplate>& templates);

QString budgetTypeKey(BudgetType t);
// Budget type, amount and, except for a retainer, the revisions included, joined with " · ".
QString summary(const ProjectTemplate& t);

}  // namespace ProjectTemplates
