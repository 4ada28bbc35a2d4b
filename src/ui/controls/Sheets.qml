pragma Singleton
import QtQuick
import Zelvant

// The show…/pick… functions. Each opens a sheet or dialog over the window of `context` and
// returns it (null when the context is not shown); its `finished(result)` signal, and the
// optional `onResult` callback, deliver the result when it closes (undefined when dismissed).
QtObject {
    id: sheets

    // Built on first use: the sheets call back into this singleton, so it cannot name them.
    property var components: ({})
    function component(file) {
        if (!components[file]) components[file] = Qt.createComponent(file)
        return components[file]
    }

    // Every sheet and dialog open now; all close when the session ends or the language changes.
    property var openSurfaces: []
    function closeAll() {
        const shown = sheets.openSurfaces
        sheets.openSurfaces = []
        for (const s of shown) if (s) s.close()
    }
    property Connections boundary: Connections {
        target: SessionBoundary
        function onCrossed() { sheets.closeAll() }
    }

    // The value none: undefined and null stand for the same "no choice".
    function isNone(v) { return v === undefined || v === null }
    function sameValue(a, b) { return isNone(a) ? isNone(b) : a === b }

    function showAppSheet(context, component, properties, onResult) {
        const root = Ui.windowRoot(context)
        if (!root) return null
        // No field keeps the keyboard under a sheet.
        Ui.clearFocus(context)
        const sheet = component.createObject(root, Object.assign({ parent: root }, properties || {}))
        if (!sheet) {
            console.warn("sheet could not be built: " + component.errorString())
            return null
        }
        sheets.openSurfaces.push(sheet)
        sheet.finished.connect(function(result) {
            const at = sheets.openSurfaces.indexOf(sheet)
            if (at >= 0) sheets.openSurfaces.splice(at, 1)
            if (onResult) onResult(result)
            sheet.destroy(1000)  // released a second after it closed
        })
        sheet.open()
        return sheet
    }

    function showOptionSheet(context, title, options, current, label, onResult) {
        return showAppSheet(context, component("OptionSheet.qml"),
                            { title: title, options: options, current: current,
                              label: label || function(o) { return String(o) } }, onResult)
    }

    // options: [{ value, label, subtitle }]; the result is the picked option object.
    function showSearchableSheet(context, title, options, selected, onResult) {
        return showAppSheet(context, component("SearchablePickerSheet.qml"),
                            { title: title, options: options, selected: selected }, onResult)
    }

    // A local date at midnight, or undefined.
    function pickDate(context, initial, onResult) {
        return showAppSheet(context, component(Fmt.isFa ? "JalaliPickerSheet.qml" : "GregorianPickerSheet.qml"),
                            { initial: initial === undefined ? null : initial }, onResult)
    }

    // { year, month }, or undefined.
    function pickYearMonth(context, jalali, month, year, onResult) {
        return showAppSheet(context, component("YearMonthDialog.qml"),
                            { jalali: jalali, month: month, year: year, shownYear: year }, onResult)
    }

    // true only when the action button was pressed.
    function confirm(context, message, actionLabel, destructive, onResult) {
        return showAppSheet(context, component("ConfirmDialog.qml"),
                            { message: message, actionLabel: actionLabel || "",
                              destructive: destructive === true },
                            function(result) { if (onResult) onResult(result === true) })
    }

    function confirmDelete(context, message, onResult) {
        return confirm(context, message || L10n.t("common.confirm_delete"), L10n.t("common.delete"), true, onResult)
    }

    // "pdf", "csv" or "csv_sheet" (for spreadsheets), or undefined when dismissed. Without a hint the general one is shown.
    function pickExportFormat(context, hint, onResult) {
        return showAppSheet(context, component("ExportFormatSheet.qml"), { hint: hint || "" }, onResult)
    }

    // The one way a page deletes: ask (unless `confirmed`), let `remove()` take the record(s)
    // away in C++ (Records.remove, Records.deleteProject …) and offer the returned UndoHandle on
    // the toast. The toast host is taken first, so the answer still lands when the asking row
    // has gone meanwhile. onDone(deleted) hears once how it ended.
    function deleteWithUndo(context, message, confirmed, remove, onDone) {
        const host = SnackHost.capture(context)
        function run() {
            const undo = remove()
            const deleted = !!undo && undo.error.length === 0
            if (undo && host) {
                if (!deleted) {
                    host.show(L10n.t(undo.error))
                } else {
                    host.show(L10n.t("common.deleted"), L10n.t("common.undo"), function() {
                        if (!undo.restore() && undo.error.length > 0) host.show(L10n.t(undo.error))
                    })
                }
            }
            if (onDone) onDone(deleted)
        }
        if (confirmed) {
            run()
            return null
        }
        const dialog = confirmDelete(context, message, function(ok) {
            if (ok) run()
            else if (onDone) onDone(false)
        })
        if (!dialog && onDone) onDone(false)
        return dialog
    }

    function showSnack(context, message, actionLabel, onAction, duration) {
        SnackHost.showSnack(context, message, actionLabel || "", onAction || null, duration || 0)
    }
}
