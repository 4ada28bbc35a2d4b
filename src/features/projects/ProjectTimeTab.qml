pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The time booked on the project, newest first, under its total. A tap or Enter opens the
// entry; a long press or Delete removes it with undo.
ListTab {
    id: tab
    objectName: "projectTimeTab"
    required property string projectUuid
    required property TaskSheets taskSheets

    namePrefix: "projectTime"
    model: entries
    listSpacing: Theme.spacingS
    emptyIcon: "timer"
    emptyTitle: L10n.t("timer.no_entries")
    addToolTip: L10n.t("timer.manual_entry")
    addIcon: "more_time"
    onAddRequested: tab.openEntry("")
    onOpenRequested: (uuid) => tab.openEntry(uuid)
    onDeleteRequested: (uuid) => tab.removeEntry(uuid)

    ProjectTimeModel { id: entries; projectUuid: tab.projectUuid }

    function openEntry(uuid) {
        tab.taskSheets.showManualTimeSheet(tab, tab.projectUuid, uuid ? { existing: uuid } : {})
    }
    function removeEntry(uuid) {
        Sheets.deleteWithUndo(tab, "", true, () => Records.remove("time_entries", uuid))
    }

    above: [
        Rectangle {
            objectName: "projectTimeTotal"
            Layout.fillWidth: true
            implicitHeight: totalRow.implicitHeight + 2 * Theme.spacingM
            radius: Theme.radiusCard
            color: Theme.tint(Theme.primary, 0.08)
            RowLayout {
                id: totalRow
                anchors.fill: parent
                anchors.margins: Theme.spacingM
                AppIcon { glyph: "timer"; color: Theme.primary }
                Label {
                    Layout.fillWidth: true
                    text: L10n.t("projects.tracked_time")
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    objectName: "projectTimeTotalValue"
                    text: entries.totalText
                    font.bold: true
                    font.pixelSize: Theme.fontBodyLarge
                }
            }
        }
    ]

    delegate: ItemDelegate {
        id: row
        required property string uuid
        required property string title
        required property string subtitle
        required property string durationText
        required property bool billable
        objectName: "timeEntry-" + row.uuid
        width: ListView.view.width
        padding: Theme.spacing
        onClicked: tab.openEntry(row.uuid)
        onPressAndHold: tab.removeEntry(row.uuid)
        Accessible.name: row.title + " " + row.durationText
        background: Rectangle {
            radius: Theme.radiusCard
            color: row.down ? Theme.pressedSurface : Theme.surface
            border.width: 1
            border.color: Theme.outline
        }
        contentItem: RowLayout {
            spacing: Theme.spacing
            AppIcon {
                glyph: row.billable ? "payments" : "timer"
                color: row.billable ? Theme.green : Theme.foreground
                opacity: row.billable ? 1 : 0.4
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: row.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    Layout.fillWidth: true
                    // The task's title may be Latin: the line still reads in the interface's direction.
                    text: (L10n.rtl ? "\u200F" : "\u200E") + row.subtitle
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
            }
            Label {
                text: row.durationText
                font.bold: true
            }
        }
    }
}
