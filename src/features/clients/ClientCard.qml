pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One client: the initial in a square, the name, the company and the line with the number of
// projects and what has been received. Tap opens the client; a long press deletes after a
// question. Every value arrives display-ready from ClientsModel.
ItemDelegate {
    id: card
    objectName: "client-" + uuid

    required property string uuid
    required property string initial
    required property string name
    required property string company
    required property string summary
    signal open(string uuid)
    signal remove(string uuid)

    padding: Theme.spacing
    Accessible.name: card.name
    onClicked: card.open(card.uuid)
    onPressAndHold: card.remove(card.uuid)

    background: Rectangle {
        radius: Theme.radiusCard
        color: card.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: Theme.outline
    }

    contentItem: RowLayout {
        spacing: Theme.spacing

        Rectangle {
            objectName: "clientAvatar"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 50
            implicitHeight: 50
            radius: Theme.radius
            color: Theme.primaryTint
            Label {
                objectName: "clientInitial"
                anchors.centerIn: parent
                text: card.initial
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                color: Theme.primary
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.spacingTiny

            Label {
                objectName: "clientName"
                Layout.fillWidth: true
                visible: card.name.length > 0
                text: card.name
                font.bold: true
                font.pixelSize: Theme.fontBodyLarge
                // At the start edge whatever script the name is in.
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "clientCompany"
                Layout.fillWidth: true
                visible: card.company.length > 0
                text: card.company
                font.pixelSize: Theme.fontLabel
                color: Theme.muted
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "clientSummary"
                Layout.fillWidth: true
                text: card.summary
                font.pixelSize: Theme.fontSmall
                color: Theme.muted
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
