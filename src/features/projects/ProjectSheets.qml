import QtQuick
import Zelvant

// The project screens' sheets, as show…/pick… functions over a calling view (any item of the
// screen). Each returns the sheet (null when the view is not shown) and hands its result to the
// optional callback once it has closed; a dismissed sheet gives undefined.
QtObject {
    id: projectSheets

    // The six statuses; choosing one that differs from `current` saves it at once, asking nothing.
    function showProjectStatusPicker(context, projectUuid, current) {
        return Sheets.showAppSheet(context, statusSheet, { current: current || "" }, function(status) {
            if (status !== undefined) ProjectVocabulary.setStatus(projectUuid, status)
        })
    }

    // A new client (empty uuid) or an existing one; the result is the saved client's uuid.
    function showClientForm(context, clientUuid, onResult) {
        return Sheets.showAppSheet(context, clientSheet, { clientUuid: clientUuid || "" }, onResult)
    }

    // Saves the project's terms under a name; confirms with a toast.
    function saveProjectAsTemplate(context, projectUuid) {
        const host = SnackHost.capture(context)
        return Sheets.showAppSheet(context, templateSaveSheet, { projectUuid: projectUuid }, function(saved) {
            if (saved === true && host) host.show(L10n.t("projects.template_saved"))
        })
    }

    // The result is the chosen template's uuid.
    function pickProjectTemplate(context, onResult) {
        return Sheets.showAppSheet(context, templatePickerSheet, {}, onResult)
    }

    // A new scope change (empty uuid) or an existing one; the result is the saved change's uuid.
    function showScopeChangeForm(context, projectUuid, changeUuid, onResult) {
        return Sheets.showAppSheet(context, scopeChangeSheet,
                                   { projectUuid: projectUuid, changeUuid: changeUuid || "" }, onResult)
    }

    // A new milestone (empty uuid) or an existing one; the result is the saved milestone's uuid.
    function showMilestoneForm(context, projectUuid, milestoneUuid, onResult) {
        return Sheets.showAppSheet(context, milestoneSheet,
                                   { projectUuid: projectUuid, milestoneUuid: milestoneUuid || "" }, onResult)
    }

    property Component statusSheet: Component { ProjectStatusSheet {} }
    property Component clientSheet: Component { ClientFormSheet {} }
    property Component templateSaveSheet: Component { TemplateSaveSheet {} }
    property Component templatePickerSheet: Component { TemplatePickerSheet {} }
    property Component scopeChangeSheet: Component { ScopeChangeFormSheet {} }
    property Component milestoneSheet: Component { MilestoneFormSheet {} }
}
