import QtQuick
import Zelvant

// A page that opens each form sheet with a date field the way the program does, so the test can
// press the field inside the sheet.
Item {
    id: page
    objectName: "dateFieldsPage"
    property ProjectSheets projectSheets: ProjectSheets {}
    property FinanceSheets financeSheets: FinanceSheets {}
    property LedgerSheets ledgerSheets: LedgerSheets {}
    property TaskSheets taskSheets: TaskSheets {}

    function open(kind, projectUuid) {
        switch (kind) {
        case "milestone": return page.projectSheets.showMilestoneForm(page, projectUuid, "", null)
        case "income": return page.financeSheets.showIncomeForm(page, {}, null)
        case "expense": return page.financeSheets.showExpenseForm(page, {}, null)
        case "ledgerEntry": return page.ledgerSheets.showLedgerEntryForm(page, {}, null)
        case "ledgerRule": return page.ledgerSheets.showLedgerRuleForm(page, "", null)
        case "task": return page.taskSheets.showTaskForm(page, {}, null)
        case "manualTime": return page.taskSheets.showManualTimeSheet(page, projectUuid, {}, null)
        }
        return null
    }
}
