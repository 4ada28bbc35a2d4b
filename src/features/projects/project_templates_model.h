#pragma once

#include "record_form.h"
#include "repos/repositories.h"
#include "record_list_model.h"

#include <QQmlEngine>

// The template picker's rows: every template by name with its summary line, live.
class ProjectTemplatesModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role { NameRole = FirstRecordRole, SummaryRole };
    Q_ENUM(Role)

    explicit ProjectTemplatesModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit ProjectTemplatesModel(Repositories& repos, QObject* parent = nullptr);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;
private:
    Repositories& repos_;
};

// The save-as-template sheet: the project's terms under a name; a template of exactly that name
// (letter case included) is replaced.
class ProjectTemplateForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    // Setting it prefills the name with the project's title.
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit ProjectTemplateForm(QObject* parent = nullptr);  // over the running context's repositories
    explicit ProjectTemplateForm(Repositories& repos, QObject* parent = nullptr);

    QString projectUuid() const { return projectUuid_; }
    void setProjectUuid(const QString& uuid);
    QString name() const { return name_; }
    void setName(const QString& name);

signals:
    void projectChanged();
    void nameChanged();

protected:
    bool load() override { return false; }
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    QString projectUuid_;
    QString name_;
};
