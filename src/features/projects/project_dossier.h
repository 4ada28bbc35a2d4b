#pragma once

#include "models/client.h"
#include "models/invoice.h"
#include "models/milestone.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "models/scope_change.h"
#include "models/task_item.h"
#include "models/time_entry.h"
#include "pdf/pdf_kit.h"
#include "repos/record_list.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QQmlEngine>

#include <optional>
#include <vector>

class QQuickItem;

// The complete file of one project as a PDF: terms, scope, milestones, scope changes, tasks,
// time, files, invoices, payments, the money summary and a sign-off block.
namespace Dossier {

// What the document is made of, read once when the export starts.
struct Inputs {
    Project project;
    std::optional<Client> client;
    QString contractorName;
    std::vector<Milestone> milestones;    // by sort
    std::vector<TaskItem> tasks;          // by due date, an undated task by its creation
    std::vector<ScopeChange> changes;     // by creation
    std::vector<TimeEntry> entries;       // by start
    std::vector<Invoice> invoices;        // the project's, by issue date
    std::vector<PaymentRecord> payments;  // the project's or its invoices', by date
    RecordListPtr<Invoice> allInvoices;   // for the transfer labels
    std::vector<TaskItem> allTasks;       // task titles of the time entries
    QDate today;
};

// Reads the project's records from the repositories; nothing when the project is gone.
std::optional<Inputs> gather(const QString& projectUuid, const QString& contractorName,
                             const QDate& today);

struct Table {
    QString title;
    QStringList headers;
    QList<QStringList> rows;
    QMap<int, PdfColumnWidth> widths;
    QString emptyText;
};

using Pairs = QList<std::pair<QString, QString>>;

struct Contents {
    QString title;
    QStringList headerLines;
    Pairs cards;
    QString description;
    Pairs terms;
    QString scope;
    QList<Table> tables;
    Pairs summary;
    QString emphasis;  // the summary's emphasised label
    Pairs parties;
    QString fileName;
};

struct Figures {
    int done = 0;
    int total = 0;
    qint64 tracked = 0;
    qint64 billable = 0;
    qint64 received = 0;
    qint64 receivedThisMonth = 0;
    qint64 approvedExtras = 0;
    qint64 approvedDays = 0;
    qint64 base = 0;
    qint64 finalTotal = 0;
};
Figures figures(const Inputs& in);

// Every text of the document in the current language.
Contents contents(const Inputs& in);
PdfDocument document(const Contents& c, const PdfKit& kit);

}  // namespace Dossier

// Starts the export from the project page. One export at a time for the whole program.
class SnackHost;

class ProjectDossier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit ProjectDossier(SnackHost& snacks, QObject* parent = nullptr);
    static ProjectDossier* create(QQmlEngine*, QJSEngine*);

    bool running() const { return running_; }
    // Nothing while another export runs.
    Q_INVOKABLE void exportDossier(QQuickItem* context, const QString& projectUuid);

signals:
    void runningChanged();
    // "saved", "cancelled" or "failed", once per export that started.
    void finished(const QString& outcome);

private:
    QCoro::Task<void> run(QQuickItem* context, QString projectUuid);
    void setRunning(bool on);
    SnackHost& snacks_;
    bool running_ = false;
};
