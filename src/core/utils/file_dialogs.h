#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// A dialog that could not be shown or failed while open.
class FileDialogError : public std::runtime_error {
public:
    explicit FileDialogError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The operating system's file-open and save-file dialogs, and its viewer for a saved document.
// The program installs the real one at start-up; tests install fakes so no dialog ever opens.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's local path; nothing when cancelled. Throws FileDialogError.
    virtual QCoro::Task<std::optional<QString>> chooseOpenFile() = 0;
    // Where to write a file offered under `suggestedName`; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) = 0;
    // Opens a saved document in the system's viewer; failures are the viewer's business.
    virtual void openDocument(const QString& path) = 0;
    // Whether an existing file at `path` may be replaced (the question in the program's
    // language); false goes back to the save dialog.
    virtual QCoro::Task<bool> confirmReplace(QString path) = 0;
};

// The installed dialogs. Until one is installed every dialog fails with FileDialogError.
// Whatever is installed, a save path that names an existing file is only given once
// confirmReplace agreed, so no export or download replaces a file without asking.
FileDialogs& fileDialogsProvider();
void setFileDialogs(std::shared_ptr<FileDialogs> dialogs);  // null: back to none
