pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The incomes tab: the search field and the finance filter, the totals with the export, and
// the incomes the filter lets through in Jalali month groups, newest first. A tap opens the
// income (or offers to undo a transfer), a long press removes it.
Item {
    id: tab
    objectName: "incomesTab"
    required property FinanceSheets sheets
    readonly property alias model: incomes
    readonly property alias list: body.list

    IncomesModel { id: incomes }

    function activate(uuid, transfer) {
        if (transfer) tab.sheets.removeIncome(tab, uuid)
        else tab.sheets.showIncomeForm(tab, { existing: uuid })
    }

    RecordListView {
        id: body
        anchors.fill: parent
        namePrefix: "incomes"
        model: incomes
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
                objectName: "incomesTotals"
                visible: incomes.recordCount > 0
                Layout.fillWidth: true
                entries: [
                    { label: L10n.t("finance.total_income"), value: incomes.totalText, color: incomes.totalColor },
                    { label: L10n.t("finance.count"), value: incomes.countText, color: "" }
                ]
                onExportRequested: (format) => incomes.exportAs(tab, format)
            }
        ]
        emptyIcon: "payments"
        emptyTitle: L10n.t("finance.empty_incomes")
        emptyActionLabel: L10n.t("finance.income_new")
        onEmptyAction: tab.sheets.showIncomeForm(tab, {})
        // A month header is a row too: only an income opens or goes.
        onOpenRequested: (uuid) => {
            const row = body.list.currentItem
            if (row && row.kind === "income") tab.activate(uuid, row.transfer)
        }
        onDeleteRequested: (uuid) => {
            const row = body.list.currentItem
            if (row && row.kind === "income") tab.sheets.removeIncome(tab, uuid)
        }

        delegate: Item {
            id: row
            required property string uuid
            required property string kind
            required property string title
            required property string subtitle
            required property string dateText
            required property string tone
            required property string glyph
            required property bool negative
            required property bool transfer
            required property string countText
            required property string sumText
            required property bool first
            width: ListView.view.width
            height: row.kind === "month" ? month.implicitHeight : tile.implicitHeight

            MonthHeader {
                id: month
                visible: row.kind === "month"
                width: parent.width
                title: row.title
                countText: row.countText
                sumText: row.sumText
                first: row.first
            }
            IncomeListTile {
                id: tile
                visible: row.kind === "income"
                width: parent.width
                uuid: row.uuid
                title: row.title
                subtitle: row.subtitle
                dateText: row.dateText
                tone: row.tone
                glyph: row.glyph
                negative: row.negative
                onClicked: tab.activate(row.uuid, row.transfer)
                onLongPressed: tab.sheets.removeIncome(tab, row.uuid)
            }
        }
    }
}
