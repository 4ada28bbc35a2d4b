#pragma once

#include "models/invoice.h"
#include "models/project.h"
#include "models/project_template.h"
#include "models/task_item.h"
#include "record_form.h"
#include "repos/repositories.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>
#include <vector>

// The project page's fields and save rule: the commercial terms by budget type (the fields of
// the other types stay as typed while the page is open but are saved as 0 or none), dates, the
// prepayment range, and the warnings before an open project is closed.
class ProjectForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY fieldsChanged)
    // Money texts as the fields show them (grouped, in the language's digits).
    Q_PROPERTY(QString budgetAmountText READ budgetAmountText WRITE setBudgetAmountText NOTIFY
                   fieldsChanged)
    Q_PROPERTY(
        QString hourlyRateText READ hourlyRateText WRITE setHourlyRateText NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString monthlyFeeText READ monthlyFeeText WRITE setMonthlyFeeText NOTIFY fieldsChanged)
    Q_PROPERTY(QString extraRevisionFeeText READ extraRevisionFeeText WRITE setExtraRevisionFeeText
                   NOTIFY fieldsChanged)
    Q_PROPERTY(QString revisionsText READ revisionsText WRITE setRevisionsText NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString prepaymentText READ prepaymentText WRITE setPrepaymentText NOTIFY fieldsChanged)
    // A client uuid or null. One that names no client shows no selection and is saved as none.
    Q_PROPERTY(QVariant clientUuid READ clientUuid WRITE setClientUuid NOTIFY fieldsChanged)
    // Status and budget type by name ("active", "hourly").
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY fieldsChanged)
    Q_PROPERTY(QString budgetType READ budgetType WRITE setBudgetType NOTIFY fieldsChanged)
    Q_PROPERTY(
        int budgetTypeIndex READ budgetTypeIndex WRITE setBudgetTypeIndex NOTIFY fieldsChanged)
    Q_PROPERTY(bool retainer READ retainer NOTIFY fieldsChanged)
    // Local dates at midnight, or null.
    Q_PROPERTY(QVariant startDate READ startDate WRITE setStartDate NOTIFY fieldsChanged)
    Q_PROPERTY(QVariant dueDate READ dueDate WRITE setDueDate NOTIFY fieldsChanged)
    // "common.select" or the formatted date.
    Q_PROPERTY(QString startDateText READ startDateText NOTIFY fieldsChanged)
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY fieldsChanged)
    // "common.required_field" once a save was tried with an empty title, else "".
    Q_PROPERTY(QString titleError READ titleError NOTIFY fieldsChanged)
    // [{ value, label, subtitle }]: no client first, then every client; follows the clients.
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY clientOptionsChanged)

public:
    explicit ProjectForm(QObject* parent = nullptr);  // over the running context's repositories
    explicit ProjectForm(Repositories& repos, QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& v) { assign(title_, v); }
    QString description() const { return description_; }
    void setDescription(const QString& v) { assign(description_, v); }
    QString scope() const { return scope_; }
    void setScope(const QString& v) { assign(scope_, v); }
    QString budgetAmountText() const { return budgetAmountText_; }
    void setBudgetAmountText(const QString& v) { assign(budgetAmountText_, v); }
    QString hourlyRateText() const { return hourlyRateText_; }
    void setHourlyRateText(const QString& v) { assign(hourlyRateText_, v); }
    QString monthlyFeeText() const { return monthlyFeeText_; }
    void setMonthlyFeeText(const QString& v) { assign(monthlyFeeText_, v); }
    QString extraRevisionFeeText() const { return extraRevisionFeeText_; }
    void setExtraRevisionFeeText(const QString& v) { assign(extraRevisionFeeText_, v); }
    QString revisionsText() const { return revisionsText_; }
    void setRevisionsText(const QString& v) { assign(revisionsText_, v); }
    QString prepaymentText() const { return prepaymentText_; }
    void setPrepaymentText(const QString& v) { assign(prepaymentText_, v); }
    QVariant clientUuid() const;
    void setClientUuid(const QVariant& v);
    QString status() const;
    void setStatus(const QString& name);
    QString budgetType() const;
    void setBudgetType(const QString& name);
    int budgetTypeIndex() const { return int(budgetType_); }
    void setBudgetTypeIndex(int index);
    bool retainer() const { return budgetType_ == BudgetType::retainer; }
    QVariant startDate() const;
    void setStartDate(const QVariant& v);
    QVariant dueDate() const;
    void setDueDate(const QVariant& v);
    QString startDateText() const;
    QString dueDateText() const;
    QString titleError() const;
    QVariantList clientOptions() const { return clientOptions_; }

    // The save button: checks, then either saves or asks first through
    // `closingConfirmationNeeded(message)`; the page calls save() once the user agrees.
    Q_INVOKABLE void submit();
    // Takes a template's terms (new projects only): budget type, amounts, scope, revisions and
    // prepayment; the description only into an empty one. Emits `templateApplied(name)`.
    Q_INVOKABLE bool applyTemplate(const QString& templateUuid);
    // The translated question before closing, "" when there is nothing to warn about.
    Q_INVOKABLE QString closingWarning() const;

    // Integer texts: digits of any set, trimmed; anything unreadable is 0.
    static qint64 readInt(const QString& text);
    // The warnings, in order, when a project stored as `stored` is saved as `chosen`.
    static QStringList closingWarnings(const QString& projectUuid, ProjectStatus stored,
                                       ProjectStatus chosen, const QString& timerProjectUuid,
                                       const std::vector<TaskItem>& tasks,
                                       const std::vector<Invoice>& invoices);

signals:
    void fieldsChanged();
    void clientOptionsChanged();
    void closingConfirmationNeeded(const QString& message);
    void templateApplied(const QString& name);

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    void assign(QString& field, const QString& value);
    void rebuildClientOptions();

    QString title_, description_, scope_;
    QString budgetAmountText_, hourlyRateText_, monthlyFeeText_, extraRevisionFeeText_;
    QString revisionsText_, prepaymentText_;
    std::optional<QString> clientUuid_;
    ProjectStatus status_ = ProjectStatus::active;
    BudgetType budgetType_ = BudgetType::fixed;
    std::optional<QDateTime> startDate_, dueDate_;
    bool tried_ = false;
    QVariantList clientOptions_;
};
