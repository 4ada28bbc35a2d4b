/*
 * Builds the interface services as QObject children of one UiContext, which ui() finds under the
 * application context or creates there, connecting it to the session and language signals once, at
 * creation.
 */
#include "ui_context.h"

#include "app_context.h"
#include "exports.h"
#include "project_dossier.h"
#include "records.h"
#include "session/session_controller.h"
#include "session_boundary.h"
#include "snack_host.h"
#include "task_actions.h"
#include "task_day.h"
#include "task_filter.h"
#include "utils/localization.h"

UiContext::UiContext(QObject* parent)
    : QObject(parent),
      records_(new Records(this)),
      snacks_(new SnackHost(this)),
      exports_(new Exports(*snacks_, this)),
      taskActions_(new TaskActions(this)),
      taskFilter_(new TaskFilterController(this)),
      taskDay_(new TaskDay(this)),
      dossier_(new ProjectDossier(*snacks_, this)) {
    // Set in the body because boundary_ is declared first in the class: in the initialiser list it
    // would be built before records_ and snacks_ held a value.
    boundary_ = new SessionBoundary(*records_, *snacks_, this);
}

UiContext::~UiContext() = default;

UiContext& ui() {
    AppContext& ctx = app();
    // No static pointer is kept, so a new application context gets services of its own.
    if (auto* found = ctx.findChild<UiContext*>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    auto* made = new UiContext(&ctx);
    SessionController& session = ctx.session();
    // Nothing of one session outlives it: open sheets, the toast and pending undos.
    QObject::connect(&session, &SessionController::leftAuthenticated, &made->sessionBoundary(),
                     &SessionBoundary::cross);
    QObject::connect(&Localization::instance(), &Localization::languageChanged,
                     &made->sessionBoundary(), &SessionBoundary::cross);
    // The task filter is the run's, not the next account's.
    QObject::connect(&session, &SessionController::storeCleared, &made->taskFilter(),
                     &TaskFilterController::clear);
    return *made;
}
