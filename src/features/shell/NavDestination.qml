import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// One destination of the navigation rail or bar: the icon in a pill (filled when selected) over
// its label.
AbstractButton {
    id: destination
    property string glyph
    property string label
    property bool selected: false
    readonly property bool dark: Material.theme === Material.Dark
    implicitWidth: 80
    implicitHeight: 64
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    Accessible.name: label

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 30
                radius: 15
                color: destination.selected ? Tone.tint(Tone.primary(destination.dark), destination.dark ? 0.26 : 0.14)
                     : destination.hovered ? Tone.tint(Material.foreground, 0.06) : "transparent"
                AppIcon {
                    anchors.centerIn: parent
                    glyph: destination.selected ? destination.glyph + "_filled" : destination.glyph
                    size: 22
                    color: destination.selected ? Tone.primary(destination.dark) : Tone.muted(destination.dark)
                }
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, destination.width - 4)
                horizontalAlignment: Text.AlignHCenter
                text: destination.label
                elide: Text.ElideRight
                font.pixelSize: 12
                font.bold: destination.selected
                color: destination.selected ? Material.foreground : Tone.muted(destination.dark)
            }
        }
    }
}
