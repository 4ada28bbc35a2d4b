/*
 * Turns a project's terms into a named template and puts templates into words for a list. Saving
 * looks the trimmed name up among the stored templates to choose a uuid, builds the template under
 * it and hands it to the repository. Sorting and summarising only read what they are given, and
 * the summary takes its first part from the budget type's translation key.
 */
#include "repos/project_templates.h"

#include "repos/repos.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <algorithm>

namespace ProjectTemplates {

std::optional<ProjectTemplate> saveFromProject(EntityRepo<ProjectTemplate>& templates,
                                               const Project& project, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QString uuid;
    // The first template of that name lends its uuid, so the save below lands on the existing
    // record. Given " Basic ", a stored "Basic" matches and "basic" does not.
    for (const ProjectTemplate& t : *templates.items()) {
        if (t.name == trimmed) {
            uuid = t.uuid;
            break;
        }
    }
    if (uuid.isEmpty()) uuid = newUuid();
    const ProjectTemplate saved = ProjectTemplate::fromProject(project, trimmed, uuid);
    templates.save(saved);
    return saved;
}

std::vector<ProjectTemplate> sortedByName(const RecordList<ProjectTemplate>& templates) {
    std::vector<ProjectTemplate> out = templates.items();
    // Names compare by UTF-16 code unit, so "Zeta" (Z is 90) comes before "alpha" (a is 97); equal
    // names keep their list order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ProjectTemplate& a, const ProjectTemplate& b) {
                         return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
                     });
    return out;
}

QString budgetTypeKey(BudgetType t) {
    // Whole keys, so the check for missing translations can see them.
    static const char* const keys[] = {"projects.budget_fixed", "projects.budget_hourly",
                                       "projects.budget_retainer"};
    // The enumerator's value is the index, so the keys must stand in the order of BudgetType, and
    // a new type needs its key here or the read runs past the end.
    return QString::fromLatin1(keys[std::size_t(t)]);
}

QString summary(const ProjectTemplate& t) {
    const QString toman = tr_(QStringLiteral("common.toman"));
    QStringList parts{tr_(budgetTypeKey(t.budgetType))};
    switch (t.budgetType) {
        case BudgetType::fixed:
            parts << Formats::money(t.budgetAmount) + u' ' + toman;
            break;
        case BudgetType::hourly:
            parts << Formats::money(t.hourlyRate) + u' ' + toman + u'/' +
                         tr_(QStringLiteral("common.hour_short"));
            break;
        case BudgetType::retainer:
            parts << Formats::money(t.monthlyFee) + u' ' + toman;
            break;
    }
    if (t.budgetType != BudgetType::retainer)
        parts << Formats::number(t.revisionsIncluded) + u' ' +
                     tr_(QStringLiteral("projects.revisions_included"));
    return Formats::join(parts);
}

}  // namespace ProjectTemplates
