/*
 * Adds the bundled font files to Qt's font database.
 */
#include "theme/fonts.h"

#include <QFontDatabase>
#include <QLoggingCategory>

bool Fonts::load() {
    bool ok = true;
    for (const char* file : {":/fonts/Vazirmatn-Regular.ttf", ":/fonts/Vazirmatn-Bold.ttf",
                             ":/fonts/Poppins_400Regular.ttf", ":/fonts/Poppins_700Bold.ttf"}) {
        // Qt returns -1 on failure; the loop goes on so the other faces still load.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
            qWarning() << "font not loaded:" << file;
            ok = false;
        }
    }
    return ok;
}
