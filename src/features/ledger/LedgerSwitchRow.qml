import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A switch with its title and a muted subtitle; the whole row toggles it.
AbstractButton {
    id: option
    property string title
    property string subtitle
    checkable: true
    padding: Theme.spacingXs
    Accessible.name: option.title
    contentItem: RowLayout {
        spacing: Theme.spacingM
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: option.title
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                visible: option.subtitle.length > 0
                text: option.subtitle
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }
        Switch {
            objectName: option.objectName + "Switch"
            checked: option.checked
            enabled: option.enabled
            onToggled: {
                option.toggle()
                option.toggled()
            }
            Accessible.name: option.title
        }
    }
    background: Rectangle { color: option.hovered ? Theme.hoverTint : "transparent"; radius: Theme.radius }
}
