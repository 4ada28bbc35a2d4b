pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// A segmented row of equal-width tabs. Tapping another tab ticks and reports its index;
// tapping the selected one does nothing.
Rectangle {
    id: tabs
    objectName: "sheetTabs"
    property var labels: []
    property int currentIndex: 0
    signal selected(int index)

    implicitHeight: 38
    implicitWidth: 320
    radius: Theme.radius
    color: Theme.field

    Rectangle {
        id: thumb
        readonly property real cell: (tabs.width - 6) / Math.max(1, tabs.labels.length)
        y: 3
        height: tabs.height - 6
        width: cell
        radius: Theme.radiusInner
        x: 3 + cell * (tabs.LayoutMirroring.enabled ? tabs.labels.length - 1 - tabs.currentIndex : tabs.currentIndex)
        color: Theme.surface
        border.width: Theme.dark ? 0 : 1
        border.color: Theme.outline
        Behavior on x { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutCubic } }
    }

    Row {
        anchors.fill: parent
        anchors.margins: 3
        Repeater {
            model: tabs.labels
            delegate: AbstractButton {
                id: tab
                required property int index
                required property string modelData
                objectName: "sheetTab_" + index
                width: (tabs.width - 6) / Math.max(1, tabs.labels.length)
                height: tabs.height - 6
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.PageTab
                Accessible.name: tab.modelData
                Accessible.selectable: true
                Accessible.selected: tab.index === tabs.currentIndex
                contentItem: Label {
                    text: tab.modelData
                    font.pixelSize: Theme.fontLabel
                    font.bold: tab.index === tabs.currentIndex
                    color: tab.index === tabs.currentIndex ? Theme.foreground : Theme.muted
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    Behavior on color { ColorAnimation { duration: Theme.durationShort } }
                }
                background: Rectangle {
                    radius: Theme.radiusInner
                    color: "transparent"
                    border.width: tab.visualFocus ? 1.5 : 0
                    border.color: Theme.primary
                }
                onClicked: {
                    if (index === tabs.currentIndex) return
                    Ui.hapticTick()
                    tabs.selected(index)
                }
            }
        }
    }
}
