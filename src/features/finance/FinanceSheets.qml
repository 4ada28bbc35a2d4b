import QtQuick
import Zelvant

// The finance sheets, as show… functions over a calling view (any item of the screen). Each
// returns the sheet (null when the view is not shown) and hands its result to the optional
// callback once it has closed; a dismissed sheet gives undefined.
QtObject {
    id: financeSheets

    // options: { existing: payment uuid, presetInvoiceUuid, presetProjectUuid }. Result: the
    // saved income's uuid.
    function showIncomeForm(context, options, onResult) {
        const o = options || {}
        return Sheets.showAppSheet(context, financeSheets.incomeSheet, {
            existing: o.existing || "",
            presetInvoiceUuid: o.presetInvoiceUuid || "",
            presetProjectUuid: o.presetProjectUuid || ""
        }, onResult)
    }

    // options: { existing: expense uuid }. Result: the saved expense's uuid.
    function showExpenseForm(context, options, onResult) {
        const o = options || {}
        return Sheets.showAppSheet(context, financeSheets.expenseSheet, { existing: o.existing || "" }, onResult)
    }

    // A transfer half undoes the whole transfer once confirmed; any other income is removed
    // after the delete question, without undo, and its invoice is settled again. onDone(removed).
    function removeIncome(context, uuid, onDone) {
        const host = SnackHost.capture(context)
        function done(removed) { if (onDone) onDone(removed) }
        if (financeSheets.actions.isTransfer(uuid)) {
            return Sheets.confirm(context, L10n.t("finance.transfer_undo_confirm"), "", false, function(ok) {
                if (!ok) return done(false)
                const undone = financeSheets.actions.undoTransfer(uuid)
                if (!undone && host) host.show(L10n.t("finance.transfer_failed"))
                done(undone)
            })
        }
        return Sheets.confirmDelete(context, "", function(ok) {
            if (!ok) return done(false)
            const removed = financeSheets.actions.removeIncome(uuid)
            if (!removed && host) host.show(L10n.t("common.error_failed"))
            done(removed)
        })
    }

    // At once, with the undo offer.
    function removeExpense(context, uuid, onDone) {
        Sheets.deleteWithUndo(context, "", true, () => Records.remove("expenses", uuid), onDone || null)
    }

    property FinanceActions actions: FinanceActions {}
    property Component incomeSheet: Component { IncomeFormSheet {} }
    property Component expenseSheet: Component { ExpenseFormSheet {} }
}
