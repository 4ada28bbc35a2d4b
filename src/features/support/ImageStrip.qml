pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The images chosen for a ticket or a reply: a row of thumbnails, each with a small remove
// button on its top-end corner. Nothing when none is chosen.
ListView {
    id: strip
    objectName: "imageStrip"
    required property PendingImages images
    visible: images.count > 0
    implicitHeight: visible ? 64 : 0
    orientation: ListView.Horizontal
    spacing: Theme.spacingS
    clip: true
    interactive: contentWidth > width
    model: images.thumbs

    delegate: Item {
        id: thumb
        required property var modelData
        required property int index
        objectName: "pendingImage-" + index
        width: 64
        height: 64

        Rectangle {
            id: frame
            x: 0
            anchors.bottom: parent.bottom
            width: 58
            height: 58
            radius: 10
            color: Theme.field
            clip: true
            Image {
                id: picture
                anchors.fill: parent
                source: thumb.modelData.source
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }
            AppIcon {
                anchors.centerIn: parent
                visible: picture.status === Image.Error
                glyph: "image"
                color: Theme.muted
            }
        }
        RoundButton {
            objectName: "removeImage-" + thumb.index
            width: 24
            height: 24
            padding: 0
            x: frame.width - width / 2 - 2
            y: -2
            Accessible.name: L10n.t("support.remove_image")
            onClicked: strip.images.remove(thumb.index)
            contentItem: AppIcon { glyph: "close"; size: Theme.iconXs; color: Theme.background }
            background: Rectangle { radius: width / 2; color: Theme.foreground }
        }
    }
}
