pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// A segmented row of equal-width tabs. Tapping another tab ticks and reports its index;
// tapping the selected one does nothing.
Rectangle {
    id: tabs
    objectName: "sheetTabs"
    property var labels: []
    property int currentIndex: 0
    signal selected(int index)
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: 38
    implicitWidth: 320
    radius: 12
    color: Tone.field(dark)

    Rectangle {
        id: thumb
        readonly property real cell: (tabs.width - 6) / Math.max(1, tabs.labels.length)
        y: 3
        height: tabs.height - 6
        width: cell
        radius: 10
        x: 3 + cell * (tabs.LayoutMirroring.enabled ? tabs.labels.length - 1 - tabs.currentIndex : tabs.currentIndex)
        color: Tone.card(tabs.dark)
        border.width: tabs.dark ? 0 : 1
        border.color: Tone.outline(tabs.dark)
        Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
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
                contentItem: Label {
                    text: tab.modelData
                    font.pixelSize: 13
                    font.bold: tab.index === tabs.currentIndex
                    color: tab.index === tabs.currentIndex ? tabs.Material.foreground : Tone.muted(tabs.dark)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    Behavior on color { ColorAnimation { duration: 180 } }
                }
                background: Rectangle {
                    radius: 10
                    color: "transparent"
                    border.width: tab.visualFocus ? 1.5 : 0
                    border.color: tabs.Material.primary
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
