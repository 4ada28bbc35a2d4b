#pragma once

#include "utils/file_dialogs.h"

class QQuickWindow;

// The file dialogs of Qt Quick Dialogs: the platform's own dialog where the platform offers one
// (Windows, GTK and portal desktops), Qt's drawn dialog elsewhere. Opened over the program's
// active window. The dialog's own overwrite question is turned off: the program asks instead, in
// its own language, for every dialog alike.
class QuickFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseOpenFile() override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;
    void openDocument(const QString& path) override;
    // The program's own question (Sheets.confirm) over the active window, in its language.
    QCoro::Task<bool> confirmReplace(QString path) override;

private:
    QCoro::Task<std::optional<QString>> run(bool save, QString suggestedName);
};
