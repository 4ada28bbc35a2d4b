// Writes a picture of each sign-in screen, narrow and wide, in one language:
//   auth_shots --lang fa --out DIR [--theme dark]
#include "app/startup.h"
#include "app_context.h"
#include "session/auth_forms.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "theme/theme_mode.h"
#include "ui_test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("lang"), QStringLiteral("language"), QStringLiteral("code"),
                    QStringLiteral("fa")});
    args.addOption({QStringLiteral("out"), QStringLiteral("folder"), QStringLiteral("dir"),
                    QStringLiteral("/tmp/shots-auth")});
    args.addOption({QStringLiteral("theme"), QStringLiteral("light or dark"),
                    QStringLiteral("theme"), QStringLiteral("light")});
    args.process(app);
    const QString lang = args.value(QStringLiteral("lang")),
                  out = args.value(QStringLiteral("out"));
    QDir().mkpath(out);

    // Sends the standard locations to test folders instead of the user's own; it has to be set
    // before start-up asks for them.
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();
    ResendCountdown::setTickIntervalMs(24 * 3600 * 1000);  // a still picture at 90 seconds
    // Declared before the start-up object, so the temporary folder outlives it. The function
    // handed to Startup holds its own share of the secure entries.
    TempStore store(false);
    auto secure = store.secure();
    Startup startup(Startup::Options{store.documentsDir(), [secure] { return secure; }});
    startup.run();
    if (startup.failed()) return 1;
    // After start-up: it restores the last language saved by an earlier run.
    Localization::instance().setLanguage(lang);
    ::app().themeMode().setByName(args.value(QStringLiteral("theme")));
    QQuickWindow* window = startup.window();
    // Without an exposed window there is nothing to grab, so the program ends with 1.
    if (!QTest::qWaitForWindowExposed(window)) return 1;
    QQuickItem* nav = uitest::findItem(window->contentItem(), QStringLiteral("navigator"));
    QJSEngine* js = startup.engine();

    // One picture: which screen to push, with which properties, and what to press first.
    struct Shot {
        QString name;
        QString qml;  // empty: the login screen itself
        QVariantMap props;
        QString click;  // a button pressed before the picture
    };
    // The two "-errors" entries press the submit button with nothing filled in by this program,
    // which brings up the fields' messages.
    const QList<Shot> shots{
        {QStringLiteral("login"), {}, {}, {}},
        {QStringLiteral("login-errors"), {}, {}, QStringLiteral("loginButton")},
        {QStringLiteral("register"), QStringLiteral("RegisterScreen"), {}, {}},
        {QStringLiteral("register-errors"),
         QStringLiteral("RegisterScreen"),
         {},
         QStringLiteral("registerSubmit")},
        {QStringLiteral("verify"),
         QStringLiteral("VerifyScreen"),
         {{"email", "sara@example.com"}},
         {}},
        {QStringLiteral("twofactor"),
         QStringLiteral("TwoFactorScreen"),
         {{"email", "sara@example.com"}, {"password", "x"}},
         {}},
        {QStringLiteral("forgot"), QStringLiteral("ForgotScreen"), {}, {}},
    };
    // Seven shots at two sizes make fourteen files. The one window is resized and used again, as a
    // user would do it.
    for (const QSize size : {QSize(400, 800), QSize(1280, 800)}) {
        window->resize(size);
        for (const Shot& shot : shots) {
            // Has to live until the end of this turn of the loop, after the pushed screen has been
            // popped again.
            QQmlComponent component(startup.engine());
            if (!shot.qml.isEmpty()) {
                // A two-line document that only creates the screen, for example "import Zelvant"
                // and "RegisterScreen {}".
                component.setData(QStringLiteral("import Zelvant\n%1 {}\n").arg(shot.qml).toUtf8(),
                                  QUrl());
                QJSValue navigator = js->newQObject(nav);
                // push is called as a script function with the navigator as `this`, in the way QML
                // code would call it, because the item is known here only as a QQuickItem.
                navigator.property(QStringLiteral("push"))
                    .callWithInstance(navigator,
                                      {js->newQObject(&component), js->toScriptValue(shot.props)});
            }
            // Puts the disabled-account notice with a reason into the plain login picture; it is
            // cleared after the grab so that the next shots are without it.
            if (shot.name == QLatin1String("login"))
                ::app().sessionNotice().set(QStringLiteral("unpaid invoice"));
            QTest::qWait(600);  // push transition
            if (!shot.click.isEmpty())
                if (QQuickItem* b = uitest::findItem(window->contentItem(), shot.click))
                    QMetaObject::invokeMethod(b, "clicked");
            // Persian names in either language: they sit at the start edge of their fields.
            if (shot.name == QLatin1String("register"))
                for (const auto& [field, text] :
                     {std::pair{"registerFirstNameInput", "سارا"}, std::pair{"registerLastNameInput", "رضایی"}})
                    if (QQuickItem* input = uitest::findItem(window->contentItem(), QString::fromLatin1(field)))
                        input->setProperty("text", QString::fromUtf8(text));
            // Gives the messages and the new text time to be laid out and drawn before the grab.
            QTest::qWait(200);
            // The first call fills the folder, name and language, the next two the size:
            // "DIR/verify-fa-400x800.png".
            const QString file = QStringLiteral("%1/%2-%3-%4x%5.png")
                                     .arg(out, shot.name, lang)
                                     .arg(size.width())
                                     .arg(size.height());
            window->grabWindow().save(file);
            std::printf("%s\n", qPrintable(file));
            ::app().sessionNotice().clear();
            // Only a pushed screen is popped; the login screen is the bottom of the stack and
            // stays.
            if (!shot.qml.isEmpty()) {
                QJSValue navigator = js->newQObject(nav);
                navigator.property(QStringLiteral("pop")).callWithInstance(navigator);
            }
            // Lets the pop transition end before the next shot starts.
            QTest::qWait(500);
        }
    }
    return 0;
}
