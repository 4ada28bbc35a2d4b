pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import Zelvant

// The wide window's navigation: destinations with their labels, grouped near the top.
Rectangle {
    id: rail
    objectName: "navRail"
    property var destinations: []
    property int current: 0
    signal selected(int index)
    readonly property bool dark: Material.theme === Material.Dark
    implicitWidth: 92
    color: Tone.sheet(dark)

    Column {
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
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
