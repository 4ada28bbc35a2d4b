pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One message of a ticket: the user's own at the end side on the primary colour, support's at
// the start side on a neutral surface under "support". The lower corner on the bubble's own side
// is the sharp one. Attachment chips ask the page to open the image.
Item {
    id: message
    objectName: "message-" + uuid
    required property string uuid
    required property bool fromAdmin
    required property string body
    required property string date
    required property var attachments
    signal attachmentTapped(int attachmentId, string name)

    readonly property color face: fromAdmin ? Theme.field : Theme.primary
    readonly property color ink: fromAdmin ? Theme.foreground : Theme.primaryText
    implicitHeight: bubble.height + Theme.spacingS

    Rectangle {
        id: bubble
        // Mirrored layouts swap the anchors, so "end side" holds in both directions.
        anchors.right: message.fromAdmin ? undefined : parent.right
        anchors.left: message.fromAdmin ? parent.left : undefined
        width: Math.min(420, message.width * 0.85, content.implicitWidth + 2 * Theme.spacingM)
        height: content.implicitHeight + 2 * Theme.spacingS + 4
        radius: 16
        color: message.face

        // The sharp corner: a square of radius 4 over the rounded one.
        Rectangle {
            width: 16
            height: 16
            radius: 4
            color: message.face
            anchors.bottom: parent.bottom
            anchors.right: message.fromAdmin ? undefined : parent.right
            anchors.left: message.fromAdmin ? parent.left : undefined
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingM
            anchors.rightMargin: Theme.spacingM
            anchors.topMargin: Theme.spacingS
            anchors.bottomMargin: Theme.spacingS + 4
            spacing: 4
            Label {
                visible: message.fromAdmin
                text: L10n.t("support.from_support")
                color: Theme.primary
                font.pixelSize: Theme.fontSmall
                font.bold: true
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "messageBody"
                Layout.fillWidth: true
                Layout.maximumWidth: 420 - 2 * Theme.spacingM
                text: message.body
                color: message.ink
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                // Written text follows its own direction.
                horizontalAlignment: Ui.isRightToLeft(message.body) === L10n.rtl
                                     ? Text.AlignLeft : Text.AlignRight
            }
            Flow {
                Layout.fillWidth: true
                visible: message.attachments.length > 0
                spacing: 6
                Repeater {
                    model: message.attachments
                    delegate: AbstractButton {
                        id: chip
                        required property var modelData
                        objectName: "attachment-" + modelData.id
                        padding: 6
                        leftPadding: 8
                        rightPadding: 10
                        hoverEnabled: true
                        Accessible.name: modelData.name
                        onClicked: message.attachmentTapped(chip.modelData.id, chip.modelData.name)
                        contentItem: Row {
                            spacing: 4
                            AppIcon { glyph: "image"; size: Theme.iconXs; color: message.ink }
                            Label {
                                text: chip.modelData.chip
                                color: message.ink
                                font.pixelSize: Theme.fontSmall
                            }
                        }
                        background: Rectangle {
                            radius: Theme.radiusSmall * 2
                            color: Theme.tint(message.ink, chip.hovered ? 0.18 : 0.12)
                        }
                    }
                }
            }
            Label {
                Layout.alignment: Qt.AlignRight
                text: message.date
                color: Theme.tint(message.ink, 0.7)
                font.pixelSize: Theme.fontSmall
            }
        }
    }
}
