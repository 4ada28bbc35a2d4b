import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A project, milestone or invoice due on the selected day: icon, title and caption.
ItemDelegate {
    id: card
    property string glyph
    property string title
    property string caption
    padding: Theme.spacing
    background: Rectangle {
        radius: Theme.radiusCard
        color: card.hovered ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: Theme.outline
    }
    contentItem: RowLayout {
        spacing: Theme.spacing
        Rectangle {
            implicitWidth: 38
            implicitHeight: 38
            radius: Theme.radius
            color: Theme.tint(Theme.blue, 0.14)
            AppIcon { anchors.centerIn: parent; glyph: card.glyph; size: Theme.iconM; color: Theme.blue }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                text: card.caption
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppIcon { glyph: "chevron_right"; directional: true; size: Theme.iconM; color: Theme.muted }
    }
}
