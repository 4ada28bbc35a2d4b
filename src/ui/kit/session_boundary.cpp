/*
 * Hands C++ and QML one shared object and ends a session in order: pending undos, then the toast,
 * then the signal.
 */
#include "session_boundary.h"

#include "records.h"
#include "snack_host.h"

SessionBoundary* SessionBoundary::instance() {
    static SessionBoundary* boundary = new SessionBoundary();
    return boundary;
}

SessionBoundary* SessionBoundary::create(QQmlEngine*, QJSEngine*) {
    // Without C++ ownership the QML engine could delete the object that instance() goes on
    // returning.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void SessionBoundary::cross() {
    Records::instance()->dropPending();
    SnackHost::instance()->dismiss();
    emit crossed();
}
