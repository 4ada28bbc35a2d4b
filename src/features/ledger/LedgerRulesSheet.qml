pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// Every ledger rule, active or paused, grouped by kind and category and ordered by day of
// month; follows the rules live. A switch pauses or resumes a rule, a tap edits it, a long
// press deletes it with undo; the add action opens an empty rule form.
AppSheet {
    id: sheet
    objectName: "ledgerRulesSheet"
    // The LedgerSheets that opened this sheet: the rule form opens through it.
    property var sheets: null
    readonly property alias rules: rules

    title: L10n.t("ledger.rules_title")

    function showRuleForm(uuid) {
        return sheet.sheets ? sheet.sheets.showLedgerRuleForm(list, uuid, null) : null
    }
    function removeRule(uuid) {
        return Sheets.deleteWithUndo(list, L10n.t("ledger.rule_delete_confirm"), false,
                                     () => Records.remove("ledger_rules", uuid), null)
    }

    headerActions: [
        ToolButton {
            objectName: "ledgerRuleAdd"
            icon.source: Theme.iconUrl("add")
            Accessible.name: L10n.t("ledger.new_rule")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("ledger.new_rule")
            onClicked: sheet.showRuleForm("")
        }
    ]

    LedgerRulesModel { id: rules }

    ListView {
        id: list
        objectName: "ledgerRulesList"
        visible: !rules.empty
        width: parent.width
        height: Math.min(contentHeight, sheet.maxBodyHeight)
        clip: true
        spacing: Theme.spacingS
        boundsBehavior: Flickable.StopAtBounds
        model: rules
        ScrollBar.vertical: ScrollBar { id: bar; objectName: "ledgerRulesScrollBar" }
        // Room for the scroll bar at the rows' end edge, where their switches are.
        readonly property real gutter: contentHeight > height ? bar.width : 0

        delegate: Item {
            id: cell
            required property string uuid
            required property bool header
            required property bool first
            required property string icon
            required property string label
            required property string count
            required property string amount
            required property bool income
            required property bool active
            required property string day
            required property string instalment
            // Beside the scroll bar, on whichever side the bar is.
            x: bar.x < list.width / 2 ? list.gutter : 0
            width: list.width - list.gutter
            height: header ? groupHeader.implicitHeight : card.implicitHeight

            LedgerGroupHeader {
                id: groupHeader
                objectName: "ledgerRules-" + cell.uuid
                visible: cell.header
                width: parent.width
                icon: cell.icon
                label: cell.label
                count: cell.count
                total: cell.amount
                income: cell.income
                first: cell.first
            }
            LedgerRuleCard {
                id: card
                objectName: "ledgerRule-" + cell.uuid
                visible: !cell.header
                width: parent.width
                uuid: cell.uuid
                glyph: cell.icon
                title: cell.label
                day: cell.day
                amount: cell.amount
                income: cell.income
                active: cell.active
                instalment: cell.instalment
                onOpen: (uuid) => sheet.showRuleForm(uuid)
                onRemove: (uuid) => sheet.removeRule(uuid)
                onActiveToggled: (uuid, on) => rules.setActive(uuid, on)
            }
        }
    }

    EmptyState {
        objectName: "ledgerRulesEmpty"
        visible: rules.empty
        width: parent.width
        icon: "autorenew"
        title: L10n.t("ledger.rules_empty_title")
        subtitle: L10n.t("ledger.rules_empty_sub")
        actionLabel: L10n.t("ledger.new_rule")
        onAction: sheet.showRuleForm("")
    }
}
