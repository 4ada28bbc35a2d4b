pragma ComponentBehavior: Bound
import QtQuick
import Zelvant

// The wide window's navigation: destinations with their labels, grouped near the top.
Rectangle {
    id: rail
    objectName: "navRail"
    property var destinations: []
    property int current: 0
    signal selected(int index)
    implicitWidth: 92
    color: Theme.sheet

    Column {
        anchors.top: parent.top
        anchors.topMargin: Theme.spacingL
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.spacingS
        Repeater {
            model: rail.destinations
            delegate: NavDestination {
                id: dest
                required property var modelData
                required property int index
                objectName: "rail-" + dest.index
                width: rail.width - 8
                glyph: dest.modelData.glyph
                label: L10n.t(dest.modelData.label)
                selected: dest.index === rail.current
                onClicked: rail.selected(dest.index)
            }
        }
    }
}
