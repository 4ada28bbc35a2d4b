import QtQuick
import Zelvant

// The task and timer sheets, as show… functions over a calling view (any item of the screen).
// Each returns the sheet (null when the view is not shown) and hands its result to the optional
// callback once it has closed; a dismissed sheet gives undefined.
//
// The bodies stand in until the task form and the timer sheets land; callers use these
// signatures as they are.
QtObject {
    // options: { existing: task uuid, presetDueAt: Date, presetProjectUuid: project uuid }
    function showTaskForm(context, options, onResult) { return null }

    // options: { taskUuid, presetProjectUuid }
    function showStartTimerSheet(context, options, onResult) { return null }

    function showStopTimerSheet(context, onResult) { return null }

    // options: { existing: time entry uuid, presetTaskUuid }
    function showManualTimeSheet(context, projectUuid, options, onResult) { return null }
}
