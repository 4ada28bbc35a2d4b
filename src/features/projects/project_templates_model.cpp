/*
 * Backs the template picker and the save-as-template sheet. The list model follows the templates
 * repository's notifier and builds its rows by name in collect(). The form holds a project uuid
 * and a name, checks the name in validate(), and in write() saves the project's terms under it and
 * returns the saved template's uuid.
 */
#include "project_templates_model.h"

#include "app_context.h"
#include "repos/project_templates.h"

#include <stdexcept>

ProjectTemplatesModel::ProjectTemplatesModel(QObject* parent) : ProjectTemplatesModel(app().repos(), parent) {}

ProjectTemplatesModel::ProjectTemplatesModel(Repositories& repos, QObject* parent)
    : RecordListModel(parent), repos_(repos) {
    follow(repos_.projectTemplates().notifier());
    refresh();
}

std::vector<RecordListModel::Row> ProjectTemplatesModel::collect(int& total) const {
    const auto list = repos_.projectTemplates().items();
    total = int(list->size());
    std::vector<Row> rows;
    rows.reserve(std::size_t(total));
    for (const ProjectTemplate& t : ProjectTemplates::sortedByName(*list))
        rows.push_back({t.uuid, {t.name, ProjectTemplates::summary(t)}});
    return rows;
}

QHash<int, QByteArray> ProjectTemplatesModel::recordRoles() const {
    return {{NameRole, "name"}, {SummaryRole, "summary"}};
}

ProjectTemplateForm::ProjectTemplateForm(QObject* parent) : ProjectTemplateForm(app().repos(), parent) {}

ProjectTemplateForm::ProjectTemplateForm(Repositories& repos, QObject* parent)
    : RecordForm(parent), repos_(repos) {
    reload();
}

void ProjectTemplateForm::setProjectUuid(const QString& uuid) {
    if (uuid == projectUuid_) return;
    projectUuid_ = uuid;
    emit projectChanged();
    // Replaces whatever name was typed before, so the project has to be set ahead of the name. A
    // uuid that finds no project leaves the name alone.
    if (const auto p = repos_.projects().byUuid(uuid)) setName(p->title);
}

void ProjectTemplateForm::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    emit nameChanged();
}

QString ProjectTemplateForm::validate() const {
    if (name_.trimmed().isEmpty()) return QStringLiteral("validation.name_required");
    return {};
}

QString ProjectTemplateForm::write() {
    // Looked up afresh because the project can be deleted while the sheet is open.
    const auto project = repos_.projects().byUuid(projectUuid_);
    if (!project) throw std::runtime_error("the project is gone");
    const auto saved =
        ProjectTemplates::saveFromProject(repos_.projectTemplates(), *project, name_);
    if (!saved) throw std::runtime_error("nothing saved");
    return saved->uuid;
}
