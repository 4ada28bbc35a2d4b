import QtQuick
import QtQuick.Controls
import Zelvant

// Centred: the icon in a tinted tile, the title, an optional subtitle and an optional action.
Item {
    id: empty
    objectName: "emptyState"
    property string icon: "inbox"
    property string title
    property string subtitle
    property string actionLabel
    property string actionIcon: "add"
    signal action()
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: Theme.spacing

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 88
            height: 88
            radius: Theme.radiusTile
            color: Theme.primaryTint
            AppIcon {
                anchors.centerIn: parent
                glyph: empty.icon
                size: Theme.iconXl
                color: Theme.primary
            }
        }
        Label {
            width: parent.width
            topPadding: 6
            text: empty.title
            font.pixelSize: Theme.fontSubtitle
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            width: parent.width
            visible: empty.subtitle.length > 0
            text: empty.subtitle
            color: Theme.muted
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.lines(font.pixelSize, Theme.emptyLine)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            objectName: "emptyStateAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: empty.actionLabel.length > 0
            text: empty.actionLabel
            icon.source: Theme.iconUrl(empty.actionIcon)
            icon.width: Theme.iconS
            icon.height: Theme.iconS
            onClicked: empty.action()
        }
    }
}
