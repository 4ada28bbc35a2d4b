/*
 * Helps tests of a Qt Quick interface: a message handler gathers QML problems for the test to
 * check, and tree walks find or count visible items by object name. The handler is a plain
 * function and cannot capture anything, so its settings and results live in function-level
 * statics.
 */
#include "ui_test_support.h"

#include <QByteArrayList>
#include <QQuickItem>

#include <cstdio>

namespace uitest {
namespace {
QByteArrayList& watchedCategories() {
    static QByteArrayList categories;
    return categories;
}

void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    const QByteArray category(ctx.category ? ctx.category : "");
    // The text is checked too, as a message can name a .qml file under another category.
    bool watched = category.startsWith("qml") || msg.contains(QLatin1String(".qml"));
    for (const QByteArray& prefix : watchedCategories())
        watched = watched || category.startsWith(prefix);
    if (type >= QtWarningMsg && watched) qmlProblems() << msg;
    fprintf(stderr, "%s\n", qPrintable(msg));
}
}  // namespace

void collectQmlProblems(std::initializer_list<const char*> alsoCategories) {
    // Replaces the earlier prefixes but leaves qmlProblems() as it is; clear that through its
    // reference.
    watchedCategories().clear();
    for (const char* prefix : alsoCategories) watchedCategories() << QByteArray(prefix);
    qInstallMessageHandler(collect);
}

QStringList& qmlProblems() {
    static QStringList problems;
    return problems;
}

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    // isVisible() is also false under a hidden parent. The search is depth first and follows
    // visual children.
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findItem(child, name)) return hit;
    return nullptr;
}

int countItems(QQuickItem* root, const QString& name) {
    if (!root) return 0;
    // Goes on below a match, so nested matches count too.
    int n = root->objectName() == name && root->isVisible() ? 1 : 0;
    for (QQuickItem* child : root->childItems()) n += countItems(child, name);
    return n;
}

nlohmann::ordered_json signedInAnswer() {
    return {{"token", "t"}, {"user", {{"id", 1}, {"first_name", "Sara"}, {"last_name", "Karimi"}}}};
}
}  // namespace uitest
