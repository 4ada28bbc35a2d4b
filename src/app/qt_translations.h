#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>

class Localization;

// Qt's own texts (the file dialogs' buttons and labels, the standard buttons) in the program's
// language: Qt's translation catalogue for the chosen language, installed while it is chosen and
// swapped on every change. Looked for beside the program first ("translations", as the Windows
// package ships them), then in Qt's own folder (Debian's qt6-translations-l10n).
class QtTranslations : public QObject {
    // No signals or slots of its own: it only listens.

public:
    explicit QtTranslations(Localization& l10n, QObject* parent = nullptr);
    ~QtTranslations() override;

    // The language whose catalogue is installed; "" when none was found (English needs none).
    QString installed() const { return installed_; }

private:
    void apply(const QString& language);

    Localization& l10n_;
    std::unique_ptr<QTranslator> translator_;
    QString installed_;
};
