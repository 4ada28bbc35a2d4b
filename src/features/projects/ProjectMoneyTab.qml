pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The payments received for the project, newest first.
Item {
    id: tab
    objectName: "projectMoneyTab"
    required property string projectUuid
    required property FinanceSheets financeSheets

    ProjectPaymentsModel { id: payments; projectUuid: tab.projectUuid }

    function newIncome() {
        tab.financeSheets.showIncomeForm(tab, { presetProjectUuid: tab.projectUuid })
    }
    function open(uuid, transfer) {
        if (transfer) tab.financeSheets.removeIncome(tab, uuid)
        else tab.financeSheets.showIncomeForm(tab, { existing: uuid })
    }

    EmptyState {
        objectName: "projectMoneyEmpty"
        anchors.centerIn: parent
        width: parent.width
        visible: payments.empty
        icon: "payments"
        title: L10n.t("finance.empty_incomes")
        actionLabel: L10n.t("finance.income_new")
        onAction: tab.newIncome()
    }

    ListView {
        id: list
        objectName: "projectMoneyList"
        anchors.fill: parent
        visible: !payments.empty
        readonly property real side: Math.max(Theme.pageMargin, (width - Theme.readingWidth) / 2)
        // The side is each row's own inset, on both ends: the list's side margins are not
        // mirrored and leave the rows off centre.
        topMargin: Theme.spacingM
        bottomMargin: Theme.addButtonClearance
        clip: true
        spacing: Theme.spacingS
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: payments
        delegate: IncomeListTile {
            id: tile
            required property bool transfer
            x: list.side
            width: list.width - 2 * list.side
            onClicked: tab.open(tile.uuid, tile.transfer)
            onLongPressed: tab.financeSheets.removeIncome(tab, tile.uuid)
        }
    }

    FloatingAddButton {
        objectName: "money_fab"
        visible: !payments.empty
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: L10n.t("finance.income_new")
        Accessible.name: L10n.t("finance.income_new")
        onClicked: tab.newIncome()
    }
}
