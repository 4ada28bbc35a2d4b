#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

// The settings screen's "Export everything" and "Restore": checks the passphrase, asks where
// to save (an existing file is replaced only after the question) or which file to read, does the
// costly key derivation and encryption off the UI thread and reports by translation key.
// `phase` names the step for the progress line: "", "preparing", "downloading", "encrypting",
// "reading", "restoring". Attachments live on the account's server, and this machine keeps only
// a small cache of them in memory: an export fetches every one it has not got, and says how many
// it could not fetch (offline, or gone from the server); those are left out of the file.
class BackupAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    // False in a build without the backup's encryption (the Windows SDK has no libsodium yet).
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    explicit BackupAction(QObject* parent = nullptr);

    bool busy() const { return !phase_.isEmpty(); }
    QString phase() const { return phase_; }
    static bool available() { return ZELVANT_HAVE_SODIUM != 0; }

    // "" when the passphrase may be used; `repeat` is checked only when `confirm` (export).
    Q_INVOKABLE static QString passphraseProblem(const QString& passphrase, const QString& repeat,
                                                 bool confirm);
    Q_INVOKABLE static QString suggestedFileName(qint64 nowMs = 0);
    // A failure's message key.
    static QString errorKey(const std::exception& e);

    Q_INVOKABLE void exportEverything(const QString& passphrase);
    // Asks for the file, then `restoreFileChosen(path)`; the sheet then asks the passphrase.
    Q_INVOKABLE void chooseRestoreFile();
    Q_INVOKABLE void restoreFrom(const QString& path, const QString& passphrase);

signals:
    void changed();
    void restoreFileChosen(const QString& path);
    // `ok` false: `messageKey` says why; the sheet stays open on a passphrase problem.
    // `missing`: attachments that could not be fetched and are not in the file.
    void exported(bool ok, const QString& messageKey, int missing);
    void restored(bool ok, const QString& messageKey, int records);

private:
    QCoro::Task<void> runExport(QString passphrase);
    QCoro::Task<void> runChoose();
    QCoro::Task<void> runRestore(QString path, QString passphrase);
    void setPhase(const QString& phase);

    QString phase_;
};
