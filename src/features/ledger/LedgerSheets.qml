import QtQuick
import Zelvant

// The ledger's sheets, as show… functions over a calling view (any item of the screen). Each
// returns the sheet (null when the view is not shown) and hands its result to the optional
// callback once it has closed; a dismissed sheet gives undefined.
QtObject {
    id: ledgerSheets

    // options: { existing: ledger entry uuid, presetDate: Date }. The result is the saved
    // entry's uuid (the new rule's for a repeating entry). "Edit rule" closes this sheet and
    // opens the rule form on the entry's rule.
    function showLedgerEntryForm(context, options, onResult) {
        const o = options || {}
        const props = { entryUuid: o.existing || "" }
        if (o.presetDate) props.presetDate = o.presetDate
        return Sheets.showAppSheet(context, entrySheet, props, function(result) {
            if (result && result.editRule) {
                if (onResult) onResult(undefined)
                if (context) ledgerSheets.showLedgerRuleForm(context, result.editRule, null)
                return
            }
            if (onResult) onResult(result)
        })
    }

    // Every rule, grouped; pause, edit, delete, add.
    function showLedgerRulesSheet(context, onResult) {
        return Sheets.showAppSheet(context, rulesSheet, { sheets: ledgerSheets }, onResult)
    }

    // A new rule (empty uuid) or an existing one; the result is the saved rule's uuid.
    function showLedgerRuleForm(context, ruleUuid, onResult) {
        return Sheets.showAppSheet(context, ruleSheet, { ruleUuid: ruleUuid || "" }, onResult)
    }

    property Component entrySheet: Component { LedgerEntryFormSheet {} }
    property Component rulesSheet: Component { LedgerRulesSheet {} }
    property Component ruleSheet: Component { LedgerRuleFormSheet {} }
}
