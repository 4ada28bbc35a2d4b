pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The task filter's card: the period (with its two dates for a custom one), the client and the
// project. The badge counts the active criteria; clearing empties the filter. A filtered client
// or project that went away is dropped after the frame (TaskFilterOptions).
FilterCard {
    id: bar
    objectName: "taskFilterBar"
    // Where the pickers open from.
    property Item context: bar

    activeCount: TaskFilterController.activeCount
    onClear: TaskFilterController.clear()

    TaskFilterOptions { id: filterOptions }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingS

        FieldLabel { text: L10n.t("reports.period") }
        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            Repeater {
                model: TaskFilterController.periodOptions()
                delegate: AbstractButton {
                    id: chip
                    required property var modelData
                    readonly property bool selected: TaskFilterController.period === chip.modelData.value
                    objectName: "taskPeriod-" + chip.modelData.value
                    text: chip.modelData.label
                    hoverEnabled: true
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 6
                    bottomPadding: 6
                    onClicked: TaskFilterController.period = chip.modelData.value
                    contentItem: Label {
                        text: chip.text
                        font.pixelSize: Theme.fontSmall
                        font.bold: chip.selected
                        color: chip.selected ? Theme.primary : Theme.foreground
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: chip.selected ? Theme.selectedTint : chip.hovered ? Theme.hoverTint : "transparent"
                        border.width: 1
                        border.color: chip.selected ? Theme.primary : Theme.outline
                    }
                }
            }
        }
        RowLayout {
            visible: TaskFilterController.period === 5
            Layout.fillWidth: true
            spacing: Theme.spacingS
            FieldBox {
                objectName: "taskFilterFrom"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: TaskFilterController.customStartLabel
                onClicked: Sheets.pickDate(bar.context, TaskFilterController.customStart, function(d) {
                    if (d !== undefined && d !== null) TaskFilterController.setCustomStart(d)
                })
            }
            FieldBox {
                objectName: "taskFilterTo"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: TaskFilterController.customEndLabel
                onClicked: Sheets.pickDate(bar.context, TaskFilterController.customEnd, function(d) {
                    if (d !== undefined && d !== null) TaskFilterController.setCustomEnd(d)
                })
            }
        }
        Label {
            Layout.fillWidth: true
            text: L10n.t("tasks.filter_hint")
            color: Theme.muted
            font.pixelSize: Theme.fontSmall
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        FieldLabel { text: L10n.t("reports.client") }
        SearchablePicker {
            objectName: "taskFilterClient"
            Layout.fillWidth: true
            title: L10n.t("reports.client")
            options: filterOptions.clientOptions
            selected: filterOptions.effectiveClient
            onPicked: (value) => TaskFilterController.setClient(value)
        }
        FieldLabel { text: L10n.t("reports.project") }
        SearchablePicker {
            objectName: "taskFilterProject"
            Layout.fillWidth: true
            title: L10n.t("reports.project")
            options: filterOptions.projectOptions
            selected: filterOptions.effectiveProject
            onPicked: (value) => TaskFilterController.setProject(value)
        }
    }
}
