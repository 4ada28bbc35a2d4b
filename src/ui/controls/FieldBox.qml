import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// An input-like box with a drop-down arrow, the face of the pickers.
AbstractButton {
    id: box
    property string placeholder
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
            horizontalAlignment: Text.AlignLeft
            color: box.text.length > 0 ? Theme.foreground : Theme.muted
            elide: Text.ElideRight
        }
        AppIcon {
            glyph: "arrow_drop_down"
            size: Theme.icon
            color: Theme.muted
        }
    }
    background: Rectangle {
        radius: Theme.radius
        color: box.hovered ? Theme.hoveredField : Theme.field
        border.width: box.visualFocus || box.down ? 2 : 0
        border.color: Theme.primary
    }
    Keys.onReturnPressed: clicked()
}
