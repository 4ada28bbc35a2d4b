pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The open projects to time. Result: the chosen project's uuid.
AppSheet {
    id: sheet
    objectName: "startTimerSheet"
    title: L10n.t("timer.select_project")
    scrollable: true
    readonly property var projects: TimerState.openProjects()

    Label {
        objectName: "startTimerEmpty"
        visible: sheet.projects.length === 0
        width: parent.width
        text: L10n.t("projects.empty")
        color: Theme.muted
        horizontalAlignment: Text.AlignHCenter
        topPadding: Theme.spacingL
        bottomPadding: Theme.spacingL
    }

    Repeater {
        model: sheet.projects
        delegate: ItemDelegate {
            id: row
            required property var modelData
            objectName: "startTimerProject-" + modelData.value
            width: sheet.availableWidth - 2 * sheet.bodyPadding
            height: Theme.rowHeight
            leftPadding: Theme.spacingS
            rightPadding: Theme.spacingS
            background: Rectangle {
                radius: Theme.radius
                color: row.down ? Theme.pressTint : row.hovered ? Theme.hoverTint : "transparent"
            }
            contentItem: Row {
                spacing: Theme.spacing
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "folder"
                    size: Theme.iconM
                    color: Theme.primary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.availableWidth - Theme.iconM - Theme.spacing
                    text: row.modelData.label
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontBody
                }
            }
            onClicked: sheet.finish(modelData.value)
        }
    }
}
