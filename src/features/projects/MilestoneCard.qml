import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One milestone: its position in a circle of the status colour, the title, the status and a
// drag handle; then the amount, the due date and "next step" until paid. Dragging the handle
// moves the card; on release it asks to be put at the row it was dropped on.
Item {
    id: card
    objectName: "milestone-" + uuid
    required property int index
    required property string uuid
    required property string title
    required property string positionText
    required property string statusLabel
    required property string statusColor
    required property string amountText
    required property string dueText
    required property bool paid
    property real step: height
    property int count: 1
    signal openRequested(string uuid)
    signal removeRequested(string uuid)
    signal markNextRequested(string uuid)
    signal moveRequested(int from, int to)

    implicitHeight: face.implicitHeight
    z: handleArea.drag.active ? 10 : 0

    // The row the card would land on if dropped now.
    function dropIndex() {
        const moved = Math.round(face.y / Math.max(1, card.step))
        return Math.max(0, Math.min(card.count - 1, card.index + moved))
    }

    Rectangle {
        id: face
        width: card.width
        implicitHeight: content.implicitHeight + 2 * Theme.spacingM
        radius: Theme.radiusCard
        color: tap.pressed ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: handleArea.drag.active ? Theme.primary
                      : tap.containsMouse ? Theme.tint(Theme.foreground, 0.12) : Theme.outline
        opacity: handleArea.drag.active ? 0.9 : 1
        Accessible.role: Accessible.Button
        Accessible.name: card.title

        MouseArea {
            id: tap
            anchors.fill: parent
            hoverEnabled: true
            onClicked: card.openRequested(card.uuid)
            onPressAndHold: card.removeRequested(card.uuid)
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: Theme.spacingM
            spacing: Theme.spacingS
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Rectangle {
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 30
                    radius: 15
                    color: Theme.tint(card.statusColor, 0.12)
                    Label {
                        anchors.centerIn: parent
                        text: card.positionText
                        color: card.statusColor
                        font.bold: true
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    font.bold: true
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                StatusChip { text: card.statusLabel; color: card.statusColor }
                Item {
                    objectName: "milestoneHandle-" + card.uuid
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: "drag_handle"
                        color: Theme.muted
                    }
                    MouseArea {
                        id: handleArea
                        anchors.fill: parent
                        cursorShape: Qt.SizeVerCursor
                        drag.target: face
                        drag.axis: Drag.YAxis
                        drag.minimumY: -card.index * card.step
                        drag.maximumY: (card.count - 1 - card.index) * card.step
                        onReleased: {
                            const to = card.dropIndex()
                            face.y = 0
                            if (to !== card.index) card.moveRequested(card.index, to)
                        }
                        onCanceled: face.y = 0
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing
                Label {
                    visible: card.amountText.length > 0
                    text: card.amountText
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    text: card.dueText
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignLeft
                }
                Button {
                    id: nextButton
                    objectName: "milestoneNext-" + card.uuid
                    visible: !card.paid
                    flat: true
                    text: L10n.t("milestones.mark_next")
                    font.capitalization: Font.MixedCase
                    onClicked: card.markNextRequested(card.uuid)
                    background: Rectangle {
                        implicitHeight: 34
                        radius: Theme.radius
                        color: Theme.tint(Theme.primary, nextButton.down ? 0.22 : 0.12)
                    }
                }
            }
        }
    }
}
