pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The milestones by their order, with the sum check of a fixed budget. A card's handle drags
// it to a new place; "next step" moves its status on and, once paid, offers to record the
// payment.
Item {
    id: tab
    objectName: "projectMilestonesTab"
    required property string projectUuid
    required property ProjectSheets projectSheets
    required property FinanceSheets financeSheets
    readonly property alias model: milestones

    MilestonesModel { id: milestones; projectUuid: tab.projectUuid }

    function openMilestone(uuid) {
        tab.projectSheets.showMilestoneForm(tab, tab.projectUuid, uuid)
    }
    function markNext(uuid) {
        if (!milestones.markNext(uuid)) return
        Sheets.confirm(tab, L10n.t("milestones.record_payment_confirm"), L10n.t("finance.income_new"), false,
                       function(ok) {
                           if (ok && tab) tab.financeSheets.showIncomeForm(tab, { presetProjectUuid: tab.projectUuid })
                       })
    }

    EmptyState {
        objectName: "milestonesEmpty"
        anchors.centerIn: parent
        width: parent.width
        visible: milestones.empty
        icon: "flag"
        title: L10n.t("milestones.empty")
        subtitle: L10n.t("milestones.empty_sub")
        actionLabel: L10n.t("milestones.new")
        onAction: tab.openMilestone("")
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !milestones.empty
        contentWidth: width
        contentHeight: body.implicitHeight + Theme.addButtonClearance
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            width: Math.min(flick.width - 2 * Theme.pageMargin, Theme.readingWidth)
            x: (flick.width - width) / 2
            y: Theme.spacingM
            spacing: Theme.spacingS

            RowLayout {
                objectName: "milestonesSumCheck"
                Layout.fillWidth: true
                visible: milestones.sumShown
                spacing: Theme.spacingS
                AppIcon {
                    glyph: milestones.sumOk ? "check_circle" : "warning"
                    size: Theme.iconM
                    color: milestones.sumColor
                    Layout.alignment: Qt.AlignTop
                }
                Label {
                    objectName: "milestonesSumText"
                    Layout.fillWidth: true
                    text: milestones.sumText
                    color: milestones.sumColor
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }

            Column {
                id: list
                objectName: "milestonesList"
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Repeater {
                    model: milestones
                    delegate: MilestoneCard {
                        width: list.width
                        step: height + list.spacing
                        count: milestones.count
                        onOpenRequested: (uuid) => tab.openMilestone(uuid)
                        onRemoveRequested: (uuid) => Sheets.deleteWithUndo(tab, "", true,
                                                                           () => Records.remove("milestones", uuid))
                        onMarkNextRequested: (uuid) => tab.markNext(uuid)
                        onMoveRequested: (from, to) => milestones.move(from, to)
                    }
                }
            }
        }
    }

    FloatingAddButton {
        objectName: "milestone_fab"
        visible: !milestones.empty
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: L10n.t("milestones.new")
        Accessible.name: L10n.t("milestones.new")
        onClicked: tab.openMilestone("")
    }
}
