import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
    readonly property bool dark: Material.theme === Material.Dark
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 88
            height: 88
            radius: 26
            color: Tone.tint(empty.Material.primary, empty.dark ? 0.18 : 0.10)
            AppIcon {
                anchors.centerIn: parent
                glyph: empty.icon
                size: 40
                color: empty.Material.primary
            }
        }
        Label {
            width: parent.width
            topPadding: 6
            text: empty.title
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            width: parent.width
            visible: empty.subtitle.length > 0
            text: empty.subtitle
            color: Tone.muted(empty.dark)
            lineHeight: 1.9
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        FilledButton {
            objectName: "emptyStateAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: empty.actionLabel.length > 0
            text: empty.actionLabel
            icon.source: empty.actionIcon.length > 0 ? "qrc:/icons/" + empty.actionIcon + ".svg" : ""
            icon.width: 18
            icon.height: 18
            onClicked: empty.action()
        }
    }
}
