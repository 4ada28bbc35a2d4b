#include "theme/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>

bool Fonts::load() {
    bool ok = true;
    for (const char* file : {":/fonts/Vazirmatn-Regular.ttf", ":/fonts/Vazirmatn-Bold.ttf",
                             ":/fonts/Poppins_400Regular.ttf", ":/fonts/Poppins_700Bold.ttf"}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
            qWarning() << "font not loaded:" << file;
            ok = false;
        }
    }
#ifdef Q_OS_WIN
    // Neither face has emoji; Windows draws them from Segoe UI Emoji, named here so that a title's
    // emoji never depends on the font engine's own fallback list. On Linux fontconfig falls back to
    // the emoji font the package recommends (fonts-noto-color-emoji).
    for (const char* family : {"Vazirmatn", "Poppins"})
        QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("Segoe UI Emoji"));
#endif
    return ok;
}
