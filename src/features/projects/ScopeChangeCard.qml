import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One scope change: title and status, the description, the cost and days chips, and for a
// proposed change the reject and approve buttons. A tap edits it, a long press removes it.
ItemDelegate {
    id: card
    objectName: "scope-" + uuid
    required property string uuid
    required property string title
    required property string description
    required property string statusLabel
    required property string statusColor
    required property var chips
    required property bool proposed
    signal openRequested(string uuid)
    signal removeRequested(string uuid)
    signal approveRequested(string uuid)
    signal rejectRequested(string uuid)

    padding: Theme.spacingM
    onClicked: card.openRequested(card.uuid)
    onPressAndHold: card.removeRequested(card.uuid)
    Accessible.name: card.title

    background: Rectangle {
        radius: Theme.radiusCard
        color: card.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: card.hovered ? Theme.tint(Theme.foreground, 0.12) : Theme.outline
    }

    contentItem: RowLayout {
        spacing: Theme.spacingS
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    font.bold: true
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                StatusChip { text: card.statusLabel; color: card.statusColor }
            }
            Label {
                Layout.fillWidth: true
                visible: card.description.length > 0
                text: card.description
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            Flow {
                Layout.fillWidth: true
                visible: card.chips.length > 0
                spacing: Theme.spacingS
                Repeater {
                    model: card.chips
                    delegate: StatusChip {
                        required property var modelData
                        text: modelData.text
                        color: modelData.color
                    }
                }
            }
        }
        ToolButton {
            objectName: "scopeReject-" + card.uuid
            visible: card.proposed
            icon.source: Theme.iconUrl("close")
            Accessible.name: L10n.t("scope.status_rejected")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("scope.status_rejected")
            onClicked: card.rejectRequested(card.uuid)
        }
        ToolButton {
            objectName: "scopeApprove-" + card.uuid
            visible: card.proposed
            icon.source: Theme.iconUrl("check")
            icon.color: Theme.green
            Accessible.name: L10n.t("scope.status_approved")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("scope.status_approved")
            onClicked: card.approveRequested(card.uuid)
        }
    }
}
