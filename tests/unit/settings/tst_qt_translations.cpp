// Qt's own texts (the file dialogs' standard buttons) follow the program's language.
#include "qt_translations.h"
#include "utils/localization.h"

#include <QCoreApplication>
#include <QTest>

// Checks that Qt's own "Cancel" text changes together with the program's language, for Persian,
// French and English. The rows share one Localization instance, so the test sets English at the
// start and again at the end.
class TestQtTranslations : public QObject {
    Q_OBJECT

private slots:
    void followsTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");  // Qt's "Cancel" button in that language
        QTest::newRow("fa") << "fa" << QStringLiteral("انصراف");
        QTest::newRow("fr") << "fr" << QStringLiteral("Annuler");
        QTest::newRow("en") << "en" << QStringLiteral("Cancel");
    }
    void followsTheLanguage() {
        QFETCH(QString, language);
        Localization::instance().setLanguage(QStringLiteral("en"));
        // Built while English is active, so the switch to the row's language has to reach an
        // object that already exists.
        const QtTranslations qt(Localization::instance());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        Localization::instance().setLanguage(language);
        // English expects an empty installed(), since Qt's source texts are already English.
        QCOMPARE(qt.installed(), language == QLatin1String("en") ? QString() : language);
        QTEST(QCoreApplication::translate("QPlatformTheme", "Cancel"), "cancel");
        Localization::instance().setLanguage(QStringLiteral("en"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
