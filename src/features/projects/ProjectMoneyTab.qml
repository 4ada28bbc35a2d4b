pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The payments received for the project, newest first. A tap or Enter opens the income (or
// offers to undo a transfer); a long press or Delete removes it.
ListTab {
    id: tab
    objectName: "projectMoneyTab"
    required property string projectUuid
    required property FinanceSheets financeSheets

    namePrefix: "projectMoney"
    model: payments
    emptyIcon: "payments"
    emptyTitle: L10n.t("finance.empty_incomes")
    addToolTip: L10n.t("finance.income_new")
    onAddRequested: tab.financeSheets.showIncomeForm(tab, { presetProjectUuid: tab.projectUuid })
    onOpenRequested: (uuid) => tab.open(uuid, tab.list.currentItem.transfer)
    onDeleteRequested: (uuid) => tab.financeSheets.removeIncome(tab, uuid)

    ProjectPaymentsModel { id: payments; projectUuid: tab.projectUuid }

    function open(uuid, transfer) {
        if (transfer) tab.financeSheets.removeIncome(tab, uuid)
        else tab.financeSheets.showIncomeForm(tab, { existing: uuid })
    }

    delegate: IncomeListTile {
        id: tile
        required property bool transfer
        width: ListView.view.width
        onClicked: tab.open(tile.uuid, tile.transfer)
        onLongPressed: tab.financeSheets.removeIncome(tab, tile.uuid)
    }
}
