#pragma once

#include "utils/money.h"

#include "project_detail.h"
#include "record_form.h"
#include "record_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The project page's models: the overview's figures and actions, and one list per tab. Each
// follows its repositories live; QML only lays the values out.

// What the overview tab shows of one project.
class ProjectOverview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString budgetType READ budgetType NOTIFY changed)
    Q_PROPERTY(QString statusName READ statusName NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)  // "" without a due date
    Q_PROPERTY(QString clientName READ clientName NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    // [{ label, value, color }]; color "" for the plain rows.
    Q_PROPERTY(QVariantList summaryRows READ summaryRows NOTIFY changed)
    Q_PROPERTY(bool termsVisible READ termsVisible NOTIFY changed)
    Q_PROPERTY(QString scopeText READ scopeText NOTIFY changed)
    Q_PROPERTY(QVariantList termChips READ termChips NOTIFY changed)  // [{ text, color }]

public:
    explicit ProjectOverview(QObject* parent = nullptr);

    QString projectUuid() const { return projectUuid_; }
    void setProjectUuid(const QString& uuid);
    bool exists() const { return project_.has_value(); }
    QString title() const { return project_ ? project_->title : QString(); }
    QString budgetType() const;
    QString statusName() const;
    QString statusLabel() const;
    QString statusColor() const;
    QString dueText() const;
    QString clientName() const { return clientName_; }
    QString description() const { return project_ ? project_->description : QString(); }
    double progress() const { return ProjectDetail::progress(figures_); }
    QString percentText() const;
    QVariantList summaryRows() const;
    bool termsVisible() const { return project_ && ProjectDetail::showsTerms(*project_); }
    QString scopeText() const { return project_ ? project_->scope.trimmed() : QString(); }
    QVariantList termChips() const;

    // Saves the change as approved; gives the extra days to offer as a due-date push (0 when
    // there is nothing to ask: no extra days or no due date). -1 when the change is gone.
    Q_INVOKABLE int approveScope(const QString& changeUuid);
    Q_INVOKABLE bool rejectScope(const QString& changeUuid);
    // Moves the project's due date by `days` (the project as stored now, else the one shown).
    Q_INVOKABLE bool pushDue(int days);

    // Same rules for C++ callers.
    static int approve(const QString& changeUuid);
    static bool push(const QString& projectUuid, const std::optional<Project>& shown, qint64 days);

signals:
    void changed();

private:
    void refresh();

    QString projectUuid_;
    std::optional<Project> project_;
    QString clientName_;
    ProjectDetail::Figures figures_;
};

// A list over one project's records.
class ProjectListModel : public RecordListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)

public:
    using RecordListModel::RecordListModel;
    QString projectUuid() const { return projectUuid_; }
    void setProjectUuid(const QString& uuid);

signals:
    void projectUuidChanged();

protected:
    QString projectUuid_;
};

// The scope changes, newest first.
class ScopeChangesModel : public ProjectListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasProposed READ hasProposed NOTIFY contentChanged)

public:
    enum Role { TitleRole = FirstRecordRole, DescriptionRole, StatusLabelRole, StatusColorRole,
                ChipsRole, ProposedRole };
    explicit ScopeChangesModel(QObject* parent = nullptr);
    bool hasProposed() const { return hasProposed_; }

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    mutable bool hasProposed_ = false;
};

// The milestones by sort, with the fixed budget's sum check.
class MilestonesModel : public ProjectListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sumShown READ sumShown NOTIFY contentChanged)
    Q_PROPERTY(bool sumOk READ sumOk NOTIFY contentChanged)
    Q_PROPERTY(QString sumText READ sumText NOTIFY contentChanged)
    Q_PROPERTY(QString sumColor READ sumColor NOTIFY contentChanged)

public:
    enum Role { TitleRole = FirstRecordRole, PositionRole, StatusLabelRole, StatusColorRole,
                AmountRole, DueRole, PaidRole };
    explicit MilestonesModel(QObject* parent = nullptr);
    bool sumShown() const { return sum_.shown; }
    bool sumOk() const { return sum_.ok; }
    QString sumText() const;
    QString sumColor() const;

    // Saves only the milestones whose sort changes.
    Q_INVOKABLE bool move(int from, int to);
    // Saves the next status; true when the payment should be offered.
    Q_INVOKABLE bool markNext(const QString& milestoneUuid);

    static void saveOrder(const QString& projectUuid, int from, int to);
    static bool advance(const QString& milestoneUuid);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    mutable ProjectDetail::SumCheck sum_;
};

// The tasks tab: task uuids, open before done.
class ProjectTasksModel : public ProjectListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role { DoneRole = FirstRecordRole };
    explicit ProjectTasksModel(QObject* parent = nullptr);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;
};

// The files of the project's tasks, keyed by the attachment's uuid.
class ProjectFilesModel : public ProjectListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY contentChanged)

public:
    enum Role { AttachmentRole = FirstRecordRole, TaskUuidRole, TaskTitleRole };
    explicit ProjectFilesModel(QObject* parent = nullptr);
    QString summaryText() const { return summary_; }

    // Takes the file out of its task, then deletes it from storage and refreshes the usage.
    Q_INVOKABLE void removeFile(const QString& taskUuid, const QString& attachmentUuid);
    // The task without that attachment; false when nothing was removed.
    static bool detach(const QString& taskUuid, const QString& attachmentUuid,
                       TaskAttachment* removed = nullptr);

signals:
    void fileRemoved(const QString& attachmentUuid);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;
    int displayRole() const override { return TaskTitleRole; }

private:
    QCoro::Task<void> deleteStored(TaskAttachment attachment);
    mutable QString summary_;
};

// The payments of the project, newest first, as the income tile shows them.
class ProjectPaymentsModel : public ProjectListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role { TitleRole = FirstRecordRole, SubtitleRole, DateRole, ToneRole, GlyphRole,
                NegativeRole, TransferRole };
    explicit ProjectPaymentsModel(QObject* parent = nullptr);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;
};

// The time booked on the project, newest first.
class ProjectTimeModel : public ProjectListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString totalText READ totalText NOTIFY contentChanged)

public:
    enum Role { TitleRole = FirstRecordRole, SubtitleRole, DurationRole, BillableRole };
    explicit ProjectTimeModel(QObject* parent = nullptr);
    QString totalText() const { return total_; }

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    mutable QString total_;
};

// The scope change sheet's fields.
class ScopeChangeForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid MEMBER projectUuid_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString title MEMBER title_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString description MEMBER description_ NOTIFY fieldsChanged)
    Q_PROPERTY(double extraCost READ extraCostValue WRITE setExtraCostValue NOTIFY fieldsChanged)
    Q_PROPERTY(QString extraDays MEMBER extraDays_ NOTIFY fieldsChanged)

public:
    explicit ScopeChangeForm(QObject* parent = nullptr);
    qint64 extraCost() const { return extraCost_; }
    void setExtraCost(qint64 v) {
        extraCost_ = v;
        emit fieldsChanged();
    }
    // Whole toman: QML numbers are doubles; the setter rounds.
    double extraCostValue() const { return double(extraCost_); }
    void setExtraCostValue(double v) { setExtraCost(Money::whole(v)); }

signals:
    void fieldsChanged();

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    std::optional<ScopeChange> existing_;
    QString projectUuid_, title_, description_, extraDays_;
    qint64 extraCost_ = 0;
};

// The milestone sheet's fields.
class MilestoneForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid MEMBER projectUuid_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString title MEMBER title_ NOTIFY fieldsChanged)
    Q_PROPERTY(double amount READ amountValue WRITE setAmountValue NOTIFY fieldsChanged)
    // An invalid date for none.
    Q_PROPERTY(QDateTime due READ due WRITE setDue NOTIFY fieldsChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY fieldsChanged)  // "" for none

public:
    explicit MilestoneForm(QObject* parent = nullptr);
    qint64 amount() const { return amount_; }
    void setAmount(qint64 v) {
        amount_ = v;
        emit fieldsChanged();
    }
    double amountValue() const { return double(amount_); }
    void setAmountValue(double v) { setAmount(Money::whole(v)); }
    QDateTime due() const { return due_; }
    void setDue(const QDateTime& d) { due_ = d; emit fieldsChanged(); }
    QString dueText() const;
    Q_INVOKABLE void clearDue() { setDue({}); }

signals:
    void fieldsChanged();

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    std::optional<Milestone> existing_;
    QString projectUuid_, title_;
    qint64 amount_ = 0;
    QDateTime due_;
};
