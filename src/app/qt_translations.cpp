/*
 * Keeps at most one Qt catalogue installed for the current language. The constructor applies the
 * language once and again on each languageChanged; apply() drops the old translator, then takes
 * the first folder whose catalogue loads.
 */
#include "qt_translations.h"

#include "utils/localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

QtTranslations::QtTranslations(Localization& l10n, QObject* parent) : QObject(parent), l10n_(l10n) {
    connect(&l10n_, &Localization::languageChanged, this, [this] { apply(l10n_.language()); });
    apply(l10n_.language());
}

QtTranslations::~QtTranslations() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslations::apply(const QString& language) {
    // The old catalogue goes before the search, so a language with none shows Qt's built-in
    // English instead of the previous language, and installed() stays empty.
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
    installed_.clear();
    if (language == QLatin1String("en")) return;
    const QStringList folders{
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        // "qt_<language>" names the catalogues of every Qt module (qtbase, qtdeclarative, …).
        if (!translator->load(QLocale(language), QStringLiteral("qt"), QStringLiteral("_"), folder))
            continue;
        QCoreApplication::installTranslator(translator.get());
        translator_ = std::move(translator);
        installed_ = language;
        return;
    }
}
