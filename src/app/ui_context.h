#pragma once

#include <QObject>

class SessionBoundary;
class Records;
class SnackHost;
class Exports;
class TaskActions;
class TaskFilterController;
class TaskDay;
class ProjectDossier;

// The run's interface-level services (toasts, undo, exports, the task filter …). A child of the
// application context, so it lives and goes with it; built on first use and wired to the
// session there: what one account set up is dropped when it signs out.
class UiContext : public QObject {
    Q_OBJECT

public:
    explicit UiContext(QObject* parent = nullptr);
    ~UiContext() override;

    SessionBoundary& sessionBoundary() { return *boundary_; }
    Records& records() { return *records_; }
    SnackHost& snackHost() { return *snacks_; }
    Exports& exports() { return *exports_; }
    TaskActions& taskActions() { return *taskActions_; }
    TaskFilterController& taskFilter() { return *taskFilter_; }
    TaskDay& taskDay() { return *taskDay_; }
    ProjectDossier& projectDossier() { return *dossier_; }

private:
    SessionBoundary* boundary_;
    Records* records_;
    SnackHost* snacks_;
    Exports* exports_;
    TaskActions* taskActions_;
    TaskFilterController* taskFilter_;
    TaskDay* taskDay_;
    ProjectDossier* dossier_;
};

// The interface services of the running context (app() must exist).
UiContext& ui();
