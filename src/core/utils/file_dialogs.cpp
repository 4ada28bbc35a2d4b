#include "utils/file_dialogs.h"

namespace {

class NoFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseOpenFile() override {
        throw FileDialogError(QStringLiteral("no file dialog available"));
        // Unreachable, but co_return makes this a coroutine, so the exception is stored in the
        // task and surfaces when it is awaited.
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override {
        throw FileDialogError(QStringLiteral("no file dialog available"));
        co_return std::nullopt;
    }
    void openDocument(const QString&) override {}
};

std::shared_ptr<FileDialogs>& installed() {
    static std::shared_ptr<FileDialogs> dialogs;
    return dialogs;
}

}  // namespace

// The reference does not keep the object alive: replacing the installed dialogs may destroy it.
FileDialogs& fileDialogsProvider() {
    static NoFileDialogs none;
    return installed() ? *installed() : none;
}

void setFileDialogs(std::shared_ptr<FileDialogs> dialogs) {
    installed() = std::move(dialogs);
}
