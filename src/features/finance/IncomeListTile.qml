import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One income: a badge with the arrow in the income's colour, the amount, the method, project
// and note, and the short date. A transfer half shows its sign and the transfer's wording.
ItemDelegate {
    id: tile
    objectName: "income-" + uuid
    required property string uuid
    required property string title
    required property string subtitle
    required property string dateText
    required property string tone
    required property string glyph
    required property bool negative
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
            // Rows that are not incomes (a month's header) carry no colour.
            color: tile.tone.length > 0 ? Theme.tint(tile.tone, 0.14) : "transparent"
            AppIcon {
                anchors.centerIn: parent
                glyph: tile.glyph
                size: Theme.icon
                color: tile.tone.length > 0 ? tile.tone : Theme.muted
                // Arrows in and out follow the reading direction.
                directional: tile.glyph !== "arrow_down_left"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "incomeTitle"
                Layout.fillWidth: true
                text: tile.title
                font.bold: true
                font.pixelSize: Theme.fontBodyLarge
                color: tile.negative ? Theme.amber : Theme.foreground
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: text.length > 0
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
