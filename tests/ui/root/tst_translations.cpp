// Every translation key used in the code exists in all four languages, and the four files
// hold the same keys.
#include "utils/localization.h"

#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void sameKeysEverywhere();
    void usedKeysExist();
    void placeholdersFilled();
};

namespace {
// Points into the source tree through a path set at build time, so the test reads the translation
// files as they are on disk.
const QString kDir = QStringLiteral(ZELVANT_SOURCE_DIR "/assets/translations");

QSet<QString> keysOf(const Localization& l10n, const QString& lang) {
    const QStringList keys = l10n.keys(lang);
    return QSet<QString>(keys.begin(), keys.end());
}
}  // namespace

void TestTranslations::sameKeysEverywhere() {
    Localization l10n(kDir);
    const QSet<QString> fa = keysOf(l10n, QStringLiteral("fa"));
    QVERIFY(!fa.isEmpty());
    for (const QString& lang : Localization::appLocales()) {
        const QSet<QString> other = keysOf(l10n, lang);
        // Subtracting in both directions catches a key missing from the other language as well as
        // one missing from Persian. Sorting makes the message stable, since the order of a QSet is
        // not.
        QStringList missing = QStringList((fa - other).values()) + QStringList((other - fa).values());
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(lang + QStringLiteral(" differs: ") + missing.join(QLatin1Char(' '))));
    }
}

// A quoted dotted name whose first part is a group of the translation files is a key.
void TestTranslations::usedKeysExist() {
    Localization l10n(kDir);
    const QSet<QString> fa = keysOf(l10n, QStringLiteral("fa"));
    QSet<QString> groups;
    // Collects the part before the first dot, so "home.signed_in_as" contributes "home".
    for (const QString& k : fa) groups.insert(k.section(QLatin1Char('.'), 0, 0));
    // Matches a quoted lower-case name with at least one dot. A file name such as "main.qml"
    // matches too, and is dropped below unless the translations have a group called "main".
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9_]*(?:\\.[a-z0-9_]+)+)\""));
    QStringList missing;
    int seen = 0;
    QDirIterator it(QStringLiteral(ZELVANT_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const QString key = m.next().captured(1);
            if (!groups.contains(key.section(QLatin1Char('.'), 0, 0))) continue;
            ++seen;
            // A name ending in '_' is a prefix the code completes; some key must start with it.
            if (key.endsWith(QLatin1Char('_'))) {
                // A prefix is checked per language: one key starting with it is enough, and a
                // language that has none is reported with a '*' after the prefix.
                for (const QString& lang : Localization::appLocales()) {
                    const QStringList all = l10n.keys(lang);
                    if (std::none_of(all.cbegin(), all.cend(), [&](const QString& k) { return k.startsWith(key); }))
                        missing << lang + QLatin1Char(':') + key + QStringLiteral("* in ") + f.fileName();
                }
                continue;
            }
            for (const QString& lang : Localization::appLocales())
                if (!l10n.has(lang, key)) missing << lang + QLatin1Char(':') + key + QStringLiteral(" in ") + f.fileName();
        }
    }
    // Without this the test would pass with nothing checked if the folder were empty or the
    // pattern stopped matching.
    QVERIFY(seen > 0);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

void TestTranslations::placeholdersFilled() {
    Localization l10n(kDir);
    l10n.setLanguage(QStringLiteral("en"));
    QCOMPARE(l10n.t(QStringLiteral("home.signed_in_as"), {{QStringLiteral("name"), QStringLiteral("Sara")}}),
             QStringLiteral("Signed in as Sara"));
    // An unknown key comes back unchanged, so a missing text shows up as its key and not as an
    // empty string.
    QCOMPARE(l10n.t(QStringLiteral("no.such_key")), QStringLiteral("no.such_key"));
}

// Only files and strings are used, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
