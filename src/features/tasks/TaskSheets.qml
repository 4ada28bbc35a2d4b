import QtQuick
import Zelvant

// The task and timer sheets, as show… functions over a calling view (any item of the screen).
// Each returns the sheet (null when the view is not shown) and hands its result to the optional
// callback once it has closed; a dismissed sheet gives undefined.
QtObject {
    id: taskSheets

    // options: { existing: task uuid, presetDueAt: Date, presetProjectUuid: project uuid }.
    // The result is the saved task's uuid. Files the edit leaves behind are deleted from
    // storage once the sheet has closed.
    function showTaskForm(context, options, onResult) {
        const o = options || {}
        return Sheets.showAppSheet(context, taskFormSheet, {
            taskUuid: o.existing || "",
            presetDueAt: o.presetDueAt || null,
            presetProjectUuid: o.presetProjectUuid || "",
            sheets: taskSheets
        }, onResult)
    }

    // The export of the tasks shown: which of them (choice 0 all, 1 open, 2 done, the last one
    // offered again) and the format. The result is { format, choice }.
    function showTaskExport(context, choice, onResult) {
        return Sheets.showAppSheet(context, taskExportSheet, { choice: choice }, onResult)
    }

    // options: { taskUuid, presetProjectUuid }. With a project the timer starts on it at once
    // (after the question about a running timer); without, the open projects are offered.
    // The result is true once a timer was started.
    function showStartTimerSheet(context, options, onResult) {
        const o = options || {}
        const taskUuid = o.taskUuid || ""
        if (o.presetProjectUuid) {
            taskSheets.clearRunningTimer(context, function(allowed) {
                if (allowed) TimerState.start(o.presetProjectUuid, taskUuid)
                if (onResult) onResult(allowed ? true : undefined)
            })
            return null
        }
        return Sheets.showAppSheet(context, startTimerSheet, {}, function(projectUuid) {
            if (projectUuid === undefined) {
                if (onResult) onResult(undefined)
                return
            }
            taskSheets.clearRunningTimer(context, function(allowed) {
                if (allowed) TimerState.start(projectUuid, taskUuid)
                if (onResult) onResult(allowed ? true : undefined)
            })
        })
    }

    // The result is "stopped" or "discarded".
    function showStopTimerSheet(context, onResult) {
        return Sheets.showAppSheet(context, stopTimerSheet, {}, onResult)
    }

    // options: { existing: time entry uuid, presetTaskUuid }. The result is the saved entry's
    // uuid, or "deleted".
    function showManualTimeSheet(context, projectUuid, options, onResult) {
        const o = options || {}
        return Sheets.showAppSheet(context, manualTimeSheet, {
            projectUuid: projectUuid || "",
            entryUuid: o.existing || "",
            presetTaskUuid: o.presetTaskUuid || ""
        }, onResult)
    }

    // Asked before every start: no timer allows; otherwise the question about the running one.
    // onDone(allowed).
    function clearRunningTimer(context, onDone) {
        if (!TimerState.active) {
            onDone(true)
            return
        }
        const host = SnackHost.capture(context)
        const askedAbout = TimerState.startedAtMs
        const dialog = Sheets.showAppSheet(context, runningTimerDialog, {
            message: L10n.t("timer.already_running_body", { name: TimerState.title, time: TimerState.elapsedText })
        }, function(choice) {
            const outcome = TimerState.resolveRunning(choice === undefined ? "cancel" : choice, askedAbout)
            if (outcome === "allowSaved" && host) host.show(L10n.t("timer.previous_saved"))
            if (outcome === "failed" && host) host.show(L10n.t("common.error_failed"))
            onDone(outcome === "allow" || outcome === "allowSaved")
        })
        if (!dialog) onDone(false)
    }

    property Component taskFormSheet: Component { TaskFormSheet {} }
    property Component taskExportSheet: Component { TaskExportSheet {} }
    property Component startTimerSheet: Component { StartTimerSheet {} }
    property Component stopTimerSheet: Component { StopTimerSheet {} }
    property Component manualTimeSheet: Component { ManualTimeSheet {} }
    property Component runningTimerDialog: Component { RunningTimerDialog {} }
}
