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
    readonly property alias list: list
    readonly property real side: Math.max(Theme.pageMargin, (width - Theme.readingWidth) / 2)

    IncomesModel { id: incomes }

    function activate(uuid, transfer) {
        if (transfer) tab.sheets.removeIncome(tab, uuid)
        else tab.sheets.showIncomeForm(tab, { existing: uuid })
    }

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
                objectName: "incomesSearch"
                Layout.fillWidth: true
                hint: L10n.t("finance.search_hint")
                initialText: FinanceFilter.query
                onSearch: (text) => FinanceFilter.setQuery(text)
            }
            FinanceFilterBar { Layout.fillWidth: true }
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
            EmptyState {
                objectName: "incomesEmpty"
                visible: incomes.recordCount === 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, column.height * 0.4)
                icon: "payments"
                title: L10n.t("finance.empty_incomes")
                subtitle: FinanceFilter.isActive ? L10n.t("finance.filter_no_match") : ""
                actionLabel: L10n.t("finance.income_new")
                onAction: tab.sheets.showIncomeForm(tab, {})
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
            objectName: "incomesList"
            bottomMargin: Theme.addButtonClearance
            clip: true
            model: incomes
            spacing: Theme.spacingS
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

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
                width: list.width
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
}
