import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// An input-like box with a drop-down arrow, the face of the pickers.
AbstractButton {
    id: box
    property string placeholder
    readonly property bool dark: Material.theme === Material.Dark
    implicitHeight: 48
    implicitWidth: 240
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: 14
    rightPadding: 10

    contentItem: RowLayout {
        spacing: 6
        Label {
            Layout.fillWidth: true
            text: box.text.length > 0 ? box.text : box.placeholder
            color: box.text.length > 0 ? box.Material.foreground : Tone.muted(box.dark)
            elide: Text.ElideRight
        }
        AppIcon {
            glyph: "arrow_drop_down"
            size: 22
            color: Tone.muted(box.dark)
        }
    }
    background: Rectangle {
        radius: 12
        color: box.hovered ? Qt.darker(Tone.field(box.dark), box.dark ? 0.9 : 1.03) : Tone.field(box.dark)
        border.width: box.visualFocus || box.down ? 2 : 0
        border.color: box.Material.primary
    }
    Keys.onReturnPressed: clicked()
}
