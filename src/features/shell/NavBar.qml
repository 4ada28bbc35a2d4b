pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import Zelvant

// The narrow window's navigation along the bottom: five equal destinations.
Rectangle {
    id: bar
    objectName: "navBar"
    property var destinations: []
    property int current: 0
    signal selected(int index)
    readonly property bool dark: Material.theme === Material.Dark
    implicitHeight: 72
    color: Tone.sheet(dark)

    Rectangle {
        width: parent.width
        height: 1
        color: Tone.outline(bar.dark)
    }

    Row {
        anchors.fill: parent
        anchors.topMargin: 4
        Repeater {
            model: bar.destinations
            delegate: NavDestination {
                id: dest
                required property var modelData
                required property int index
                objectName: "bar-" + dest.index
                width: bar.width / Math.max(1, bar.destinations.length)
                height: bar.height - 4
                glyph: dest.modelData.glyph
                label: L10n.t(dest.modelData.label)
                selected: dest.index === bar.current
                onClicked: bar.selected(dest.index)
            }
        }
    }
}
