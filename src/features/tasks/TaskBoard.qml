pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The board: one column per status in a horizontally scrolling row. A card is picked up by a
// long press (500 ms); it stays faded in place while a raised copy follows the pointer, the
// column under the pointer lights up, and dropping sets the task's status to the column's.
// Near the board's sides the row scrolls on its own.
Item {
    id: board
    objectName: "taskBoard"
    property string searchText
    // Where sheets and toasts open from.
    property Item context: board

    readonly property bool rtl: board.LayoutMirroring.enabled
    readonly property real columnWidth: TaskBoardRules.columnWidth(board.Window.window ? board.Window.window.width : board.width)
    readonly property var statuses: ["todo", "doing", "blocked", "done"]

    // The drag: the task carried, and the pointer's last position in scene coordinates.
    property string dragUuid: ""
    property point pointer: Qt.point(0, 0)
    property bool hasPointer: false
    readonly property bool dragging: dragUuid.length > 0
    property string hoverStatus: ""
    // Until the events of the release that dropped a card have passed.
    property bool justDropped: false
    Timer { id: dropSettled; interval: 0; onTriggered: board.justDropped = false }

    // The logical offset counts from the row's start: the left in left-to-right, the right in
    // right-to-left.
    readonly property real extent: Math.max(0, flick.contentWidth - flick.width)
    function offset() { return board.rtl ? board.extent - flick.contentX : flick.contentX }
    function jumpTo(logical) { flick.contentX = board.rtl ? board.extent - logical : logical }

    function startDrag(uuid) {
        autoScroll.stop()
        board.dragUuid = uuid
        autoScroll.start()
    }
    function moveDrag(scenePoint) {
        board.pointer = scenePoint
        board.hasPointer = true
        board.hoverStatus = board.statusAt(scenePoint)
    }
    function endDrag(drop) {
        autoScroll.stop()
        const uuid = board.dragUuid
        const status = board.hasPointer ? board.statusAt(board.pointer) : ""
        board.dragUuid = ""
        board.hasPointer = false
        board.hoverStatus = ""
        board.justDropped = true
        dropSettled.restart()
        if (drop && uuid.length > 0 && status.length > 0) {
            const error = TaskActions.setTaskStatus(uuid, status)
            if (error.length > 0) Sheets.showSnack(board.context, L10n.t(error))
        }
    }
    function statusAt(scenePoint) {
        const p = columns.mapFromItem(null, scenePoint.x, scenePoint.y)
        const column = columns.childAt(p.x, Math.min(Math.max(p.y, 0), columns.height - 1))
        return column && column.status !== undefined ? column.status : ""
    }

    // The row keeps its logical place when it grows or shrinks (and so starts at its start).
    property real logical: 0
    onExtentChanged: board.jumpTo(Math.min(board.logical, board.extent))
    // … and when the direction turns: contentX alone would keep the row's other end on show.
    onRtlChanged: board.jumpTo(Math.min(board.logical, board.extent))
    Component.onDestruction: {
        autoScroll.stop()
        TaskActions.boardDragging = false
    }
    onDraggingChanged: TaskActions.boardDragging = board.dragging
    // Escape puts the card back where it was; the release that follows drops nothing.
    Shortcut {
        sequence: "Esc"
        enabled: board.dragging
        onActivated: board.endDrag(false)
    }

    Timer {
        id: autoScroll
        objectName: "taskBoardAutoScroll"
        interval: TaskBoardRules.tickMs()
        repeat: true
        onTriggered: {
            if (!board.hasPointer) return
            const local = board.mapFromItem(null, board.pointer.x, board.pointer.y)
            const step = TaskBoardRules.autoScrollStep(local.x, board.width, board.rtl)
            if (step === 0) return
            const next = TaskBoardRules.scrolled(board.offset(), step, board.extent)
            if (next !== board.offset()) board.jumpTo(next)
        }
    }

    Flickable {
        id: flick
        objectName: "taskBoardFlick"
        anchors.fill: parent
        contentWidth: columns.width + 2 * Theme.pageMargin
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: !board.dragging
        clip: true
        onContentXChanged: board.logical = board.offset()
        ScrollBar.horizontal: ScrollBar {}

        Row {
            id: columns
            x: Theme.pageMargin
            height: flick.height - Theme.spacingS
            spacing: Theme.spacing
            // Mirrored with the layout: the first status at the start edge.

            Repeater {
                model: board.statuses
                delegate: Rectangle {
                    id: column
                    required property string modelData
                    readonly property string status: modelData
                    objectName: "taskColumn-" + column.status
                    width: board.columnWidth
                    height: columns.height
                    radius: Theme.radiusCard
                    color: board.dragging && board.hoverStatus === column.status
                           ? Theme.tint(TaskVocabulary.statusColor(column.status), 0.08)
                           : Theme.tint(Theme.foreground, 0.03)

                    TasksModel {
                        id: columnModel
                        boardStatus: column.status
                        searchText: board.searchText
                    }

                    RowLayout {
                        id: columnHeader
                        x: Theme.spacing
                        y: Theme.spacing
                        width: parent.width - 2 * Theme.spacing
                        spacing: Theme.spacingS
                        Rectangle {
                            implicitWidth: 10
                            implicitHeight: 10
                            radius: 5
                            color: TaskVocabulary.statusColor(column.status)
                        }
                        Label {
                            Layout.fillWidth: true
                            text: TaskVocabulary.statusLabel(column.status)
                            font.bold: true
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "taskColumnCount-" + column.status
                            text: Fmt.number(columnModel.count)
                            color: Theme.muted
                            font.pixelSize: Theme.fontSmall
                        }
                    }

                    ListView {
                        id: cards
                        objectName: "taskColumnList-" + column.status
                        anchors.top: columnHeader.bottom
                        anchors.topMargin: Theme.spacingS
                        anchors.bottom: parent.bottom
                        width: parent.width
                        clip: true
                        spacing: Theme.spacingS
                        leftMargin: 10
                        rightMargin: 10
                        bottomMargin: Theme.addButtonClearance
                        interactive: !board.dragging
                        model: columnModel
                        delegate: Item {
                            id: slot
                            required property string uuid
                            width: cards.width - 20
                            height: card.implicitHeight
                            opacity: board.dragUuid === slot.uuid ? 0.3 : 1

                            TaskListTile {
                                id: card
                                readonly property bool carried: board.dragUuid === slot.uuid
                                width: parent.width
                                taskUuid: slot.uuid
                                removable: false
                                context: board.context
                                // A hold has started a drag; the release that ends it is no tap.
                                suppressClick: board.dragging || board.justDropped

                                // Both handlers sit on a layer above the card's content: its
                                // checkbox, chip and timer button take the press as their
                                // exclusive grab, and a handler of an item under them is then
                                // never offered that point. Handlers that only watch leave the
                                // press to go on to the control.
                                Item {
                                    anchors.fill: parent
                                    z: 1
                                    TapHandler {
                                        id: hold
                                        longPressThreshold: 0.5
                                        gesturePolicy: TapHandler.DragThreshold
                                        onLongPressed: {
                                            board.startDrag(slot.uuid)
                                            board.moveDrag(hold.point.scenePosition)
                                        }
                                    }
                                    // Watches every press passively; only once the hold has
                                    // picked the card up do its axes count movement, so the first
                                    // move takes the pointer from the control, the card and the
                                    // lists.
                                    DragHandler {
                                        id: carry
                                        target: null
                                        xAxis.enabled: card.carried
                                        yAxis.enabled: card.carried
                                        onCentroidChanged: if (carry.active) board.moveDrag(carry.centroid.scenePosition)
                                        onActiveChanged: if (!carry.active && card.carried) board.endDrag(true)
                                        // Held and let go without moving, wherever on the card
                                        // the press began: the card stays where it was.
                                        onGrabChanged: (transition, point) => {
                                            if (transition === PointerDevice.UngrabPassive && card.carried && !carry.active)
                                                board.endDrag(false)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The raised copy under the pointer.
    TaskListTile {
        id: dragImage
        objectName: "taskDragImage"
        visible: board.dragging && board.hasPointer
        enabled: false
        z: 10
        raised: true
        removable: false
        taskUuid: board.dragUuid
        width: board.columnWidth - 20
        readonly property point at: board.mapFromItem(null, board.pointer.x, board.pointer.y)
        x: at.x - width / 2
        y: at.y - height / 2
    }
}
