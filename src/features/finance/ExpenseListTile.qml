import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One expense: an up-right arrow in the category's colour, the amount, the category, project
// and note, and the short date.
ItemDelegate {
    id: tile
    objectName: "expense-" + uuid
    required property string uuid
    required property string title
    required property string subtitle
    required property string dateText
    required property string tone
    signal longPressed()

    padding: Theme.spacing
    leftPadding: Theme.spacing
    rightPadding: Theme.spacingM
    onPressAndHold: tile.longPressed()
    Accessible.name: tile.title + " " + tile.subtitle

    background: Rectangle {
        radius: Theme.radiusCard
        color: tile.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: tile.hovered ? Theme.tint(Theme.foreground, 0.12) : Theme.outline
    }

    contentItem: RowLayout {
        spacing: Theme.spacing
        Rectangle {
            Layout.preferredWidth: 42
            Layout.preferredHeight: 42
            radius: Theme.radius
            color: Theme.tint(tile.tone, 0.14)
            AppIcon {
                anchors.centerIn: parent
                glyph: "arrow_up_right"
                size: Theme.icon
                color: tile.tone
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.title
                font.bold: true
                font.pixelSize: Theme.fontBodyLarge
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: tile.subtitle
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Label {
            text: tile.dateText
            color: Theme.muted
            font.pixelSize: Theme.fontSmall
        }
    }
}
