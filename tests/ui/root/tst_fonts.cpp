// The bundled faces hold Persian and Latin letters but no emoji: an emoji in a title is drawn
// from the fallback emoji font instead of as an empty box, in either language's face.
#include "theme/fonts.h"
#include "theme/theme.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    // The faces must be registered before a QFont asks for them by family name, or Qt would
    // silently pick another font.
    void initTestCase() { QVERIFY(Fonts::load()); }
    void emojiDrawsInEveryFace_data();
    void emojiDrawsInEveryFace();
};

void TestFonts::emojiDrawsInEveryFace_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("emoji");
    QTest::newRow("fa, in a Persian title")
        << "fa" << QStringLiteral("طرح لوگو 🎨 نهایی") << QStringLiteral("🎨");
    QTest::newRow("en, in a Latin title")
        << "en" << QStringLiteral("Launch 🚀 day") << QStringLiteral("🚀");
    QTest::newRow("en, a check mark emoji")
        << "en" << QStringLiteral("Done ✅") << QStringLiteral("✅");
    QTest::newRow("fa, a Latin title") << "fa" << QStringLiteral("Logo 🎉") << QStringLiteral("🎉");
}

// Lays out the whole title in the language's face, then looks only at the glyph runs that cover
// the emoji.
void TestFonts::emojiDrawsInEveryFace() {
#ifdef Q_OS_WIN
    QSKIP("Windows draws emoji from Segoe UI Emoji, which Wine does not have");
#endif
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, emoji);
    QFont font(Theme::fontFamily(language));
    font.setPixelSize(16);
    QTextLayout layout(text, font);
    // glyphRuns() reads from the layout's lines, so one has to be created first.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Positions count UTF-16 units: in "Launch 🚀 day" the emoji starts at 7 and takes 2, while ✅
    // takes 1. The font is asked about the whole code point instead.
    const int at = int(text.indexOf(emoji));
    const char32_t code = emoji.toUcs4().constFirst();
    const QList<QGlyphRun> runs = layout.glyphRuns(at, int(emoji.size()));
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun& run : runs) {
        const QRawFont raw = run.rawFont();
        QVERIFY2(raw.supportsCharacter(code),
                 qPrintable(QStringLiteral("%1 drawn from %2, which has no glyph for it")
                                .arg(emoji, raw.familyName())));
        // Glyph 0 is the font's "missing" glyph, usually drawn as an empty box.
        for (quint32 glyph : run.glyphIndexes()) QVERIFY2(glyph != 0, qPrintable(raw.familyName()));
    }
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
