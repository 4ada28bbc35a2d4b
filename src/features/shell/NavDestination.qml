import QtQuick
import QtQuick.Controls
import Zelvant

// One destination of the navigation rail or bar: the icon in a pill (filled when selected) over
// its label.
AbstractButton {
    id: destination
    property string glyph
    property string label
    property bool selected: false
    implicitWidth: 80
    implicitHeight: 64
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    Accessible.name: label

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: Theme.spacingXs
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 30
                radius: height / 2
                color: destination.selected ? Theme.selectedTint
                     : destination.hovered ? Theme.hoverTint : "transparent"
                AppIcon {
                    anchors.centerIn: parent
                    glyph: destination.selected ? destination.glyph + "_filled" : destination.glyph
                    size: Theme.icon
                    color: destination.selected ? Theme.primary : Theme.muted
                }
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, destination.width - 4)
                horizontalAlignment: Text.AlignHCenter
                text: destination.label
                elide: Text.ElideRight
                font.pixelSize: Theme.fontSmall
                font.bold: destination.selected
                color: destination.selected ? Theme.foreground : Theme.muted
            }
        }
    }
}
