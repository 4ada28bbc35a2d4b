// qmllint disable deferred-property-id
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One task: the round checkbox, the title, a wrapping line of small facts (priority dot, status
// menu, project, due date, repeat, checklist, time, attachments), the estimate bar and the
// timer button. Tapping opens the task form. A removable tile deletes by a swipe from the end
// side or a long press, each after a question and with undo; a raised one is the board's drag
// image.
SwipeDelegate {
    id: tile
    objectName: tile.removable ? "task-" + tile.taskUuid : "taskCard-" + tile.taskUuid

    required property string taskUuid
    property bool raised: false
    property bool removable: true
    // Where the task and timer sheets open from; the tile itself when not given.
    property Item context: tile
    // The board's cards: a hold that became a drag is no tap, on the card or on its controls.
    property bool suppressClick: false

    readonly property TaskTileModel info: TaskTileModel { taskUuid: tile.taskUuid }

    TaskSheets { id: taskSheets }

    function remove() {
        const id = tile.taskUuid
        return Sheets.deleteWithUndo(tile.context, Records.taskConfirmMessage(id), false,
                                     () => Records.deleteTask(id), function(deleted) {
            if (!deleted && tile) tile.swipe.close()
        })
    }
    function setStatus(status) {
        const error = TaskActions.setTaskStatus(tile.taskUuid, status)
        if (error.length > 0) Sheets.showSnack(tile.context, L10n.t(error))
    }

    padding: Theme.spacing
    topPadding: Theme.spacingS + 2
    bottomPadding: Theme.spacingS + 2
    Accessible.name: tile.info.title
    onClicked: if (!tile.suppressClick) taskSheets.showTaskForm(tile.context, { existing: tile.taskUuid }, null)
    onPressAndHold: if (tile.removable) tile.remove()

    // The delete side is the end side, whatever the direction of the text.
    swipe.enabled: tile.removable
    swipe.left: tile.removable && tile.mirrored ? deleteBehind : null
    swipe.right: tile.removable && !tile.mirrored ? deleteBehind : null
    swipe.onCompleted: tile.remove()

    Component {
        id: deleteBehind
        Rectangle {
            objectName: "taskDeleteBehind"
            width: tile.width
            height: tile.height
            radius: Theme.radiusCard
            color: Theme.destructive
            AppIcon {
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingXl
                anchors.verticalCenter: parent.verticalCenter
                glyph: "delete"
                color: Theme.primaryText
            }
        }
    }

    background: Item {
        // The raised copy's shadow: soft stacked rings under the card.
        Repeater {
            model: tile.raised ? 4 : 0
            delegate: Rectangle {
                required property int index
                x: -index
                y: 3 - index + 2
                width: parent.width + 2 * index
                height: parent.height + 2 * index
                radius: Theme.radiusCard + index
                color: Theme.shadow
                opacity: Theme.shadowOpacity / (index + 1.5)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusCard
            color: tile.down && !tile.raised ? Theme.pressedSurface : Theme.surface
            border.width: 1
            border.color: Theme.outline
        }
    }

    contentItem: RowLayout {
        spacing: Theme.spacingS + 2

        // The round checkbox.
        AbstractButton {
            id: check
            objectName: "taskCheck-" + tile.taskUuid
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            implicitWidth: 26
            implicitHeight: 26
            hoverEnabled: true
            Accessible.name: tile.info.statusLabel
            onClicked: if (!tile.suppressClick) tile.setStatus(tile.info.done ? "todo" : "done")
            contentItem: Item {
                Rectangle {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    radius: 10
                    color: tile.info.done ? Theme.green : (check.hovered ? Theme.hoverTint : "transparent")
                    border.width: tile.info.done ? 0 : 2
                    border.color: Theme.muted
                    AppIcon {
                        anchors.centerIn: parent
                        visible: tile.info.done
                        glyph: "check"
                        size: 14
                        color: Theme.primaryText
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs + 2

            Label {
                objectName: "taskTitle"
                Layout.fillWidth: true
                text: tile.info.title
                font.bold: true
                font.strikeout: tile.info.done
                opacity: tile.info.done ? 0.4 : 1
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }

            Flow {
                id: facts
                Layout.fillWidth: true
                spacing: Theme.spacingS
                readonly property real lineHeight: 22

                Item {
                    width: 8
                    height: facts.lineHeight
                    Rectangle {
                        anchors.centerIn: parent
                        width: 8
                        height: 8
                        radius: 4
                        color: tile.info.priorityColor
                    }
                }
                TaskStatusMenu {
                    height: facts.lineHeight
                    taskUuid: tile.taskUuid
                    status: tile.info.status
                    label: tile.info.statusLabel
                    color: tile.info.statusColor
                    suppressClick: tile.suppressClick
                    onPicked: (status) => tile.setStatus(status)
                }
                Label {
                    objectName: "taskProject"
                    visible: tile.info.projectTitle.length > 0
                    height: facts.lineHeight
                    verticalAlignment: Text.AlignVCenter
                    text: tile.info.projectTitle
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, facts.width * 0.6)
                }
                Label {
                    objectName: "taskDue"
                    visible: tile.info.dueText.length > 0
                    height: facts.lineHeight
                    verticalAlignment: Text.AlignVCenter
                    text: tile.info.dueText
                    color: tile.info.overdue ? Theme.error : Theme.muted
                    font.pixelSize: Theme.fontSmall
                }
                Item {
                    visible: tile.info.repeats
                    width: Theme.iconXs
                    height: facts.lineHeight
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: "repeat"
                        size: Theme.iconXs
                        color: Theme.muted
                    }
                }
                Label {
                    objectName: "taskChecklist"
                    visible: tile.info.checklistText.length > 0
                    height: facts.lineHeight
                    verticalAlignment: Text.AlignVCenter
                    text: tile.info.checklistText
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                }
                Row {
                    visible: tile.info.showTime
                    height: facts.lineHeight
                    spacing: 3
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: tile.info.timerGlyph
                        size: Theme.iconXs
                        color: tile.info.timerOnThis ? Theme.primary : Theme.muted
                    }
                    Label {
                        objectName: "taskTime"
                        anchors.verticalCenter: parent.verticalCenter
                        text: tile.info.timeText
                        font.pixelSize: Theme.fontSmall
                        color: tile.info.timeTone === "error" ? Theme.error
                             : tile.info.timeTone === "primary" ? Theme.primary : Theme.muted
                    }
                }
                Row {
                    visible: tile.info.attachmentCount > 0
                    height: facts.lineHeight
                    spacing: 2
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: "attach"
                        size: Theme.iconXs
                        color: Theme.muted
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Fmt.number(tile.info.attachmentCount)
                        font.pixelSize: Theme.fontSmall
                        color: Theme.muted
                    }
                }
            }

            ProgressBar {
                objectName: "taskEstimateBar"
                visible: tile.info.showBar
                Layout.fillWidth: true
                Layout.preferredHeight: 4
                from: 0
                to: 1
                value: tile.info.barValue
                background: Rectangle {
                    implicitHeight: 4
                    radius: 2
                    color: Theme.tint(Theme.foreground, 0.08)
                }
                contentItem: Item {
                    implicitHeight: 4
                    Rectangle {
                        width: parent.width * tile.info.barValue
                        height: parent.height
                        radius: 2
                        color: tile.info.overEstimate ? Theme.error : Theme.primary
                    }
                }
            }
        }

        ToolButton {
            objectName: "taskTimer-" + tile.taskUuid
            visible: tile.info.timerAction.length > 0
            Layout.alignment: Qt.AlignVCenter
            Accessible.name: L10n.t(tile.info.timerAction === "stop" ? "timer.stop" : "timer.start")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: Accessible.name
            onClicked: {
                if (tile.suppressClick) return
                if (tile.info.timerAction === "stop")
                    taskSheets.showStopTimerSheet(tile.context, null)
                else
                    taskSheets.showStartTimerSheet(tile.context, { taskUuid: tile.taskUuid,
                                                                    presetProjectUuid: tile.info.projectUuid }, null)
            }
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    glyph: tile.info.timerAction === "stop" ? "stop" : "play"
                    size: Theme.icon
                    color: Theme.primary
                }
            }
        }
    }
}
