// Linked into every test program: it carries the program's organisation name, as the program's
// start-up does. Without one, QSettings on Windows (the registry) neither stores nor reads, so a
// remembered choice such as the language is lost there while it works on Linux. The application
// name stays the test's own: tests running side by side keep separate settings.
#include <QCoreApplication>

namespace {
void nameOrganisation() {
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvant"));
}
}  // namespace
Q_CONSTRUCTOR_FUNCTION(nameOrganisation)
