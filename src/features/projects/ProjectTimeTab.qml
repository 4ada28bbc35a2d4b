pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The time booked on the project, newest first, under its total.
Item {
    id: tab
    objectName: "projectTimeTab"
    required property string projectUuid
    required property TaskSheets taskSheets

    ProjectTimeModel { id: entries; projectUuid: tab.projectUuid }

    function openEntry(uuid) {
        tab.taskSheets.showManualTimeSheet(tab, tab.projectUuid, uuid ? { existing: uuid } : {})
    }

    EmptyState {
        objectName: "projectTimeEmpty"
        anchors.centerIn: parent
        width: parent.width
        visible: entries.empty
        icon: "timer"
        title: L10n.t("timer.no_entries")
        actionLabel: L10n.t("timer.manual_entry")
        actionIcon: "more_time"
        onAction: tab.openEntry("")
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !entries.empty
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

            Repeater {
                model: entries
                delegate: ItemDelegate {
                    id: row
                    required property string uuid
                    required property string title
                    required property string subtitle
                    required property string durationText
                    required property bool billable
                    objectName: "timeEntry-" + row.uuid
                    Layout.fillWidth: true
                    padding: Theme.spacing
                    onClicked: tab.openEntry(row.uuid)
                    onPressAndHold: Sheets.deleteWithUndo(tab, "", true,
                                                          () => Records.remove("time_entries", row.uuid))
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
        }
    }

    FloatingAddButton {
        objectName: "time_fab"
        visible: !entries.empty
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        icon.source: Theme.iconUrl("more_time")
        toolTip: L10n.t("timer.manual_entry")
        Accessible.name: L10n.t("timer.manual_entry")
        onClicked: tab.openEntry("")
    }
}
