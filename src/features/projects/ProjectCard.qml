pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One project: progress ring, title and status chip, the meta line (client, tasks done, the
// deadline) and the money line, with a stripe in the status colour along the end edge. Every
// value arrives display-ready from ProjectsModel.
ItemDelegate {
    id: card
    objectName: "project-" + uuid

    required property string uuid
    required property string title
    required property string status
    required property string statusLabel
    required property color statusColor
    required property real progress
    required property string percentText
    required property bool hasTasks
    required property string clientName
    required property string tasksText
    required property string deadlineText
    required property string deadlineTone
    required property string moneyText
    signal open(string uuid)
    signal statusTapped(string uuid, string status)
    readonly property real stripeWidth: 4

    padding: Theme.spacingM
    rightPadding: Theme.spacingM + (card.mirrored ? 0 : card.stripeWidth)
    leftPadding: Theme.spacingM + (card.mirrored ? card.stripeWidth : 0)
    Accessible.name: card.title
    onClicked: card.open(card.uuid)

    background: Rectangle {
        radius: Theme.radiusCard
        color: card.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: Theme.outline
        Rectangle {
            objectName: "projectStripe"
            width: card.stripeWidth
            radius: 2
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: Theme.spacingM
            anchors.bottomMargin: Theme.spacingM
            color: card.statusColor
        }
    }

    contentItem: RowLayout {
        spacing: Theme.spacing

        Item {
            objectName: "projectRing"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 42
            implicitHeight: 42
            Canvas {
                anchors.fill: parent
                property real value: card.progress
                property color track: Theme.outline
                property color fill: card.statusColor
                onValueChanged: requestPaint()
                onTrackChanged: requestPaint()
                onFillChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const r = width / 2 - 3
                    ctx.lineWidth = 4
                    ctx.strokeStyle = track
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
                    ctx.stroke()
                    if (value > 0) {
                        ctx.strokeStyle = fill
                        ctx.lineCap = "round"
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * value)
                        ctx.stroke()
                    }
                }
            }
            Label {
                objectName: "projectPercent"
                anchors.centerIn: parent
                text: card.percentText
                font.pixelSize: Theme.fontCaption
                font.bold: card.hasTasks
                color: card.hasTasks ? Theme.foreground : Theme.tint(Theme.muted, 0.6)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs + 2

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Label {
                    objectName: "projectTitle"
                    Layout.fillWidth: true
                    text: card.title
                    font.bold: true
                    font.pixelSize: Theme.fontBodyLarge
                    // At the start edge whatever script the title is in.
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                StatusChip {
                    objectName: "projectStatus-" + card.uuid
                    text: card.statusLabel
                    color: card.statusColor
                    tappable: true
                    Accessible.name: L10n.t("projects.status") + ": " + card.statusLabel
                    onTap: card.statusTapped(card.uuid, card.status)
                }
            }

            RowLayout {
                objectName: "projectMeta"
                Layout.fillWidth: true
                visible: card.clientName.length > 0 || card.hasTasks || card.deadlineText.length > 0
                spacing: Theme.spacingXs
                Label {
                    objectName: "projectClient"
                    visible: card.clientName.length > 0
                    // Its own width, up to half the line; longer names end in an ellipsis.
                    Layout.maximumWidth: Math.round(card.availableWidth / 2)
                    text: card.clientName
                    font.pixelSize: Theme.fontSmall
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    visible: card.clientName.length > 0 && (card.hasTasks || card.deadlineText.length > 0)
                    text: "  ·  "
                    font.pixelSize: Theme.fontSmall
                    color: Theme.tint(Theme.muted, 0.6)
                }
                AppIcon {
                    visible: card.hasTasks
                    glyph: "check_circle"
                    size: Theme.iconXs
                    color: Theme.muted
                }
                Label {
                    objectName: "projectTasks"
                    visible: card.hasTasks
                    text: card.tasksText
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                    color: Theme.muted
                }
                Label {
                    visible: card.hasTasks && card.deadlineText.length > 0
                    text: "  ·  "
                    font.pixelSize: Theme.fontSmall
                    color: Theme.tint(Theme.muted, 0.6)
                }
                Label {
                    objectName: "projectDeadline"
                    visible: card.deadlineText.length > 0
                    text: card.deadlineText
                    font.pixelSize: Theme.fontSmall
                    font.bold: card.deadlineTone !== "muted"
                    color: card.deadlineTone === "overdue" ? Theme.error
                         : card.deadlineTone === "soon" ? ProjectVocabulary.soonColor : Theme.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item { Layout.fillWidth: true }
            }

            RowLayout {
                objectName: "projectMoneyLine"
                Layout.fillWidth: true
                visible: card.moneyText.length > 0
                spacing: Theme.spacingXs + 2
                AppIcon {
                    glyph: "wallet"
                    size: Theme.iconXs
                    color: Theme.muted
                }
                Label {
                    objectName: "projectMoney"
                    Layout.fillWidth: true
                    text: card.moneyText
                    font.pixelSize: Theme.fontSmall
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
