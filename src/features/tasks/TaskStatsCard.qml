pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The all view's counts: one pill per status, the overdue ones and the open ones per priority,
// each "label: count" on its colour. `pills`: [{ label, color }], an empty colour for the theme's.
Rectangle {
    id: card
    objectName: "tasksStats"
    property var pills: []
    implicitHeight: pillFlow.implicitHeight + 2 * Theme.spacing
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    Flow {
        id: pillFlow
        x: Theme.spacing
        y: Theme.spacing
        width: card.width - 2 * Theme.spacing
        spacing: Theme.spacingS
        Repeater {
            model: card.pills
            delegate: Rectangle {
                id: pill
                required property var modelData
                readonly property color tone: pill.modelData.color.length > 0 ? pill.modelData.color : Theme.primary
                width: pillRow.implicitWidth + 16
                height: pillRow.implicitHeight + 8
                radius: height / 2
                color: Theme.tint(pill.tone, 0.09)
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: pill.tone
                    }
                    Label {
                        text: pill.modelData.label
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                        color: pill.tone
                    }
                }
            }
        }
    }
}
