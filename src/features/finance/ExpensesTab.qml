pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The expenses tab: the search field and the finance filter, the totals with the export, and
// the expenses the filter lets through, newest first. A tap opens one; a long press removes it
// with an undo offer.
Item {
    id: tab
    objectName: "expensesTab"
    required property FinanceSheets sheets
    readonly property alias model: expenses
    readonly property alias list: body.list

    ExpensesModel { id: expenses }

    RecordListView {
        id: body
        anchors.fill: parent
        namePrefix: "expenses"
        model: expenses
        listSpacing: Theme.spacingS
        // The search and filter stay over an empty tab: the filter may be what hides it all.
        searchWhenEmpty: true
        searchHint: L10n.t("finance.search_hint")
        searchText: FinanceFilter.query
        onSearched: (text) => FinanceFilter.setQuery(text)
        onFiltersCleared: FinanceFilter.clear()
        filters: [ FinanceFilterBar { Layout.fillWidth: true } ]
        above: [
            TotalsBar {
                objectName: "expensesTotals"
                visible: expenses.recordCount > 0
                Layout.fillWidth: true
                entries: [
                    { label: L10n.t("finance.total_expenses"), value: expenses.totalText, color: expenses.totalColor },
                    { label: L10n.t("finance.count"), value: expenses.countText, color: "" }
                ]
                onExportRequested: (format) => expenses.exportAs(tab, format)
            }
        ]
        emptyIcon: "wallet"
        emptyTitle: L10n.t("finance.empty_expenses")
        emptySubtitle: L10n.t("finance.empty_expenses_sub")
        emptyActionLabel: L10n.t("finance.expense_new")
        onEmptyAction: tab.sheets.showExpenseForm(tab, {})
        onOpenRequested: (uuid) => tab.sheets.showExpenseForm(tab, { existing: uuid })
        onDeleteRequested: (uuid) => tab.sheets.removeExpense(tab, uuid)

        delegate: ExpenseListTile {
            id: tile
            width: ListView.view.width
            onClicked: tab.sheets.showExpenseForm(tab, { existing: tile.uuid })
            onLongPressed: tab.sheets.removeExpense(tab, tile.uuid)
        }
    }
}
