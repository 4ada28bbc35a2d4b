#pragma once

#include <nlohmann/json.hpp>

#include <QStringList>

#include <initializer_list>

class QQuickItem;

// Helpers shared by the tests that drive QML screens offscreen.
namespace uitest {

// Installs a message handler that echoes every message to stderr and keeps, for the test to fail
// on, the warnings of the "qml" logging categories, of the categories starting with one of
// `alsoCategories`, and any warning that names a .qml file.
void collectQmlProblems(std::initializer_list<const char*> alsoCategories = {});
QStringList& qmlProblems();

// The first visible item with this objectName, depth first; null when none is shown.
QQuickItem* findItem(QQuickItem* root, const QString& name);
int countItems(QQuickItem* root, const QString& name);

// A sign-in answer as the server sends it, for tests that start signed in.
nlohmann::ordered_json signedInAnswer();

}  // namespace uitest

// Fails the current test with the collected QML warnings, one a line.
#define QVERIFY_NO_QML_PROBLEMS()             \
    QVERIFY2(uitest::qmlProblems().isEmpty(), \
             qPrintable(uitest::qmlProblems().join(QLatin1Char('\n'))))
