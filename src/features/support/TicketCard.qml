pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One ticket of the list: subject and unread badge, status and priority chips, last message date.
ItemDelegate {
    id: card
    objectName: "ticket-" + uuid

    required property string uuid
    required property string subject
    required property int unread
    required property string unreadText
    required property string statusLabel
    required property string statusTone
    required property string priorityLabel
    required property string priorityTone
    required property string date
    signal open(string uuid)

    padding: Theme.spacingM
    Accessible.name: card.subject
    onClicked: card.open(card.uuid)

    background: Rectangle {
        radius: Theme.radiusCard
        color: card.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: Theme.outline
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingS
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            Label {
                Layout.fillWidth: true
                text: card.subject
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "ticketUnread"
                visible: card.unread > 0
                leftPadding: 7
                rightPadding: 7
                topPadding: 2
                bottomPadding: 2
                text: card.unreadText
                color: Theme.primaryText
                font.pixelSize: Theme.fontSmall
                font.bold: true
                background: Rectangle { radius: height / 2; color: Theme.primary }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            StatusChip { objectName: "ticketStatus"; text: card.statusLabel; color: Theme.tone(card.statusTone) }
            StatusChip { objectName: "ticketPriority"; text: card.priorityLabel; color: Theme.tone(card.priorityTone) }
            Item { Layout.fillWidth: true }
            Label {
                text: card.date
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
            }
        }
    }
}
