import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One invoice: number and displayed status, client and issue date, the total, and what was
// received and is left.
ItemDelegate {
    id: card
    objectName: "invoice-" + uuid
    required property string uuid
    required property string number
    required property string statusText
    required property string statusColor
    required property string subtitle
    required property string totalText
    required property string receivedText
    required property string remainingText
    required property bool settled
    signal longPressed()

    padding: Theme.spacing
    leftPadding: Theme.spacingM
    rightPadding: Theme.spacingM
    onPressAndHold: card.longPressed()
    Accessible.name: card.number + " " + card.statusText

    background: Rectangle {
        radius: Theme.radiusCard
        color: card.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: card.hovered ? Theme.tint(Theme.foreground, 0.12) : Theme.outline
    }

    contentItem: ColumnLayout {
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            Label {
                objectName: "invoiceNumber"
                Layout.fillWidth: true
                text: card.number
                font.bold: true
                font.pixelSize: Theme.fontBodyLarge
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            StatusChip { text: card.statusText; color: card.statusColor }
        }
        Label {
            Layout.fillWidth: true
            text: card.subtitle
            color: Theme.muted
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            objectName: "invoiceTotal"
            Layout.fillWidth: true
            text: card.totalText
            font.bold: true
            font.pixelSize: Theme.fontSubtitle
            horizontalAlignment: Text.AlignLeft
        }
        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacingL
            Label {
                text: card.receivedText
                color: Theme.success
                font.pixelSize: Theme.fontSmall
            }
            Label {
                objectName: "invoiceRemaining"
                text: card.remainingText
                color: card.settled ? Theme.success : Theme.amber
                font.pixelSize: Theme.fontSmall
            }
        }
    }
}
