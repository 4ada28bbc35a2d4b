#include "utils/file_dialogs.h"

#include <QFileInfo>

namespace {

class NoFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseOpenFile() override {
        throw FileDialogError(QStringLiteral("no file dialog available"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override {
        throw FileDialogError(QStringLiteral("no file dialog available"));
        co_return std::nullopt;
    }
    void openDocument(const QString&) override {}
    QCoro::Task<bool> confirmReplace(QString) override { co_return false; }
};

// Asks before a chosen path replaces an existing file; a "no" opens the save dialog again.
class ConfirmingDialogs : public FileDialogs,
                          public std::enable_shared_from_this<ConfirmingDialogs> {
public:
    explicit ConfirmingDialogs(std::shared_ptr<FileDialogs> inner) : inner_(std::move(inner)) {}
    QCoro::Task<std::optional<QString>> chooseOpenFile() override {
        co_return co_await inner_->chooseOpenFile();
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override {
        // One save dialog at a time: a second export started meanwhile (a double click) is
        // dropped as cancelled, so it neither stacks a dialog nor takes the first one's answer.
        if (saving_) co_return std::nullopt;
        saving_ = true;
        // Both held across the awaits: the dialogs may be replaced while one is open.
        const std::shared_ptr<ConfirmingDialogs> self = shared_from_this();
        const std::shared_ptr<FileDialogs> inner = inner_;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{self->saving_};
        for (;;) {
            const std::optional<QString> path = co_await inner->chooseSavePath(suggestedName);
            if (!path || !QFileInfo::exists(*path)) co_return path;
            if (co_await inner->confirmReplace(*path)) co_return path;
            suggestedName = QFileInfo(*path).fileName();
        }
    }
    void openDocument(const QString& path) override { inner_->openDocument(path); }
    QCoro::Task<bool> confirmReplace(QString path) override {
        co_return co_await inner_->confirmReplace(path);
    }

private:
    std::shared_ptr<FileDialogs> inner_;
    bool saving_ = false;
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
    installed() = dialogs ? std::make_shared<ConfirmingDialogs>(std::move(dialogs)) : nullptr;
}
