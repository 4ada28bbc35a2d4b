#include "session_boundary.h"

#include "records.h"
#include "snack_host.h"
#include "ui_context.h"

SessionBoundary* SessionBoundary::create(QQmlEngine*, QJSEngine*) {
    SessionBoundary* one = &ui().sessionBoundary();
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

void SessionBoundary::cross() {
    records_.dropPending();
    snacks_.dismiss();
    emit crossed();
}
