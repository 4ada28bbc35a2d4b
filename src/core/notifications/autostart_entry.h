#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// "Start with the system, minimised": an XDG autostart entry in $XDG_CONFIG_HOME/autostart (or
// ~/.config/autostart), so reminders are shown by a program that is already running. Only
// desktops that follow the XDG autostart convention have it; elsewhere `supported` is false and
// nothing is written.
class AutostartEntry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool supported READ supported CONSTANT)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY enabledChanged)

public:
    static const QString kFileName;       // "zelvant.desktop"
    static const QString kMinimisedFlag;  // "--minimised", honoured by the program

    // `programPath` empty: the running program (the AppImage file when run from one).
    explicit AutostartEntry(QString programPath = {}, QObject* parent = nullptr);

    static AutostartEntry& instance();  // the running program's

    bool supported() const;
    bool enabled() const;
    // Writes or removes the entry. Always notifies, so a switch bound to `enabled` shows the
    // state on disk even when the change failed (then `lastError` says why).
    void setEnabled(bool on);
    QString lastError() const { return lastError_; }
    // At start: an entry that is on but names another program file (an AppImage moved since)
    // is written again for this one. Nothing is written when it is off or already right.
    void refresh();

    QString filePath() const;  // where the entry lives, whether or not it exists

    // The Exec value for `program` and `args`: every argument quoted and escaped as the Desktop
    // Entry rules ask, so spaces, quotes, "$", "`", "\" and "%" in a path stay literal.
    // Empty for an argument that no entry can carry (a line break or another control character).
    static QString execLine(const QString& program, const QStringList& args);
    // The whole entry; empty when the program path cannot be written into one.
    static QString desktopEntry(const QString& program);
    // $XDG_CONFIG_HOME when it is set to an absolute path, else ~/.config.
    static QString configHome();

signals:
    void enabledChanged();

private:
    QString program() const;
    bool write();

    QString programPath_;
    QString lastError_;
};
