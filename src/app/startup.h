#pragma once

#include "db/secure_storage.h"
#include "security/local_auth.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;
class AppRootController;

// Start-up in its fixed order: localisation, store, trusted clock, root. A store that will not
// open shows the failure screen, whose Retry runs the whole sequence again.
class Startup : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString documentsDir;  // empty: the user's documents folder
        std::function<std::shared_ptr<SecureStorage>()> secureStorage;
        // Started by the system's autostart: the first window opens minimised, so the program
        // runs for its reminders without taking the screen. A failure window is always shown.
        bool startMinimised = false;
    };

    explicit Startup(Options options, QObject* parent = nullptr);
    ~Startup() override;

    void run();
    // Biometric unlocking for the app lock; without it the PIN pad is the only way in.
    void setLocalAuth(std::function<std::shared_ptr<LocalAuth>()> factory) { localAuth_ = std::move(factory); }
    bool failed() const { return failed_; }
    QString errorText() const { return errorText_; }
    QQuickWindow* window() const;
    QQmlApplicationEngine* engine() const { return engine_.get(); }
    // Asked by the failure window: runs the start-up again, once that window is gone.
    Q_INVOKABLE void retry();
    // Asked by the window that reports boxes found empty: opens the program as it is.
    Q_INVOKABLE void proceed();

signals:
    void finished(bool storeOpened);

private:
    void showRoot();
    void showError(const QString& text);
    void showEmptied(const QStringList& boxes);
    void teardown();

    Options options_;
    std::function<std::shared_ptr<LocalAuth>()> localAuth_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    AppRootController* root_ = nullptr;
    bool failed_ = false;
    QString errorText_;
};
