pragma ComponentBehavior: Bound
import QtQuick
import Zelvant

// The narrow window's navigation along the bottom: five equal destinations.
Rectangle {
    id: bar
    objectName: "navBar"
    property var destinations: []
    property int current: 0
    signal selected(int index)
    implicitHeight: 72
    color: Theme.sheet

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.outline
    }

    Row {
        anchors.fill: parent
        anchors.topMargin: Theme.spacingXs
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
