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
    readonly property alias list: list
    readonly property real side: Math.max(Theme.pageMargin, (width - Theme.readingWidth) / 2)

    ExpensesModel { id: expenses }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: Theme.spacing

        // The search, filter and totals stay above the scrolling list.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: tab.side
            Layout.rightMargin: tab.side
            Layout.topMargin: Theme.spacingXs
            spacing: Theme.spacing
            SearchField {
                objectName: "expensesSearch"
                Layout.fillWidth: true
                hint: L10n.t("finance.search_hint")
                initialText: FinanceFilter.query
                onSearch: (text) => FinanceFilter.setQuery(text)
            }
            FinanceFilterBar { Layout.fillWidth: true }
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
            EmptyState {
                objectName: "expensesEmpty"
                visible: expenses.recordCount === 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, column.height * 0.4)
                icon: "wallet"
                title: L10n.t("finance.empty_expenses")
                subtitle: FinanceFilter.isActive ? L10n.t("finance.filter_no_match") : L10n.t("finance.empty_expenses_sub")
                actionLabel: L10n.t("finance.expense_new")
                onAction: tab.sheets.showExpenseForm(tab, {})
            }
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Margins of the layout, not of the list: a list's own side margins put the rows
            // off centre in a right-to-left window.
            Layout.leftMargin: tab.side
            Layout.rightMargin: tab.side
            objectName: "expensesList"
            bottomMargin: Theme.addButtonClearance
            clip: true
            model: expenses
            spacing: Theme.spacingS
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: ExpenseListTile {
                id: tile
                width: ListView.view.width
                onClicked: tab.sheets.showExpenseForm(tab, { existing: tile.uuid })
                onLongPressed: tab.sheets.removeExpense(tab, tile.uuid)
            }
        }
    }
}
