pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The modal bottom sheet every picker and form opens in: at most 640 wide and 90 % of the
// window high, sized to its content, with a drag handle and a fixed header. It closes with a
// result through finish(value); a tap outside, a drag down, Escape and the close button
// dismiss it (result undefined). `finished(result)` is emitted once it has closed.
Popup {
    id: sheet
    objectName: "appSheet"

    property string title
    property bool scrollable: false
    property real bodyPadding: Theme.spacingL
    property real bodyTopPadding: 4
    property real bodyBottomPadding: 20
    default property alias body: bodyColumn.data
    property alias headerActions: actionRow.data
    property var result: undefined
    signal finished(var result)

    function finish(value) {
        result = value
        close()
    }
    function dismiss() {
        result = undefined
        close()
    }
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property real keyboardLift: Ui.keyboardHeight
    readonly property real maxHeight: Math.max(0, (windowHeight - keyboardLift) * 0.9)
    // Room the body has once the header is placed (for lists that size themselves).
    readonly property real maxBodyHeight: Math.max(0, maxHeight - headerBox.implicitHeight - bodyTopPadding - bodyBottomPadding)
    property real dragOffset: 0
    property real enterShift: 0

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(640, parent ? parent.width : 640)
    height: Math.min(implicitHeight, maxHeight)
    x: Math.round(((parent ? parent.width : 0) - width) / 2)
    y: windowHeight - keyboardLift - height + dragOffset + enterShift
    implicitHeight: headerBox.implicitHeight + bodyTopPadding + bodyColumn.implicitHeight + bodyBottomPadding

    onAboutToShow: { result = undefined; dragOffset = 0 }
    onClosed: finished(result)

    enter: Transition {
        NumberAnimation { property: "enterShift"; from: sheet.height; to: 0; duration: Theme.durationSheet; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "enterShift"; to: sheet.height; duration: Theme.durationShort; easing.type: Easing.InCubic }
    }
    Overlay.modal: Rectangle {
        color: Theme.scrim
        Behavior on opacity { NumberAnimation { duration: Theme.durationShort } }
    }

    NumberAnimation {
        id: settle
        target: sheet
        property: "dragOffset"
        to: 0
        duration: Theme.durationShort
        easing.type: Easing.OutCubic
    }

    background: Item {
        clip: true
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -radius
            radius: Theme.radiusSheet
            color: Theme.sheet
            border.width: Theme.dark ? 1 : 0
            border.color: Theme.outline
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: headerBox
            objectName: "sheetHeader"
            Layout.fillWidth: true
            implicitHeight: handle.height + 14 + headerRow.implicitHeight + 6

            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
                onActiveChanged: {
                    if (active) {
                        settle.stop()
                    } else if (sheet.dragOffset > Math.min(120, sheet.height * 0.25)) {
                        sheet.dismiss()
                    } else {
                        settle.start()
                    }
                }
            }

            Rectangle {
                id: handle
                objectName: "sheetDragHandle"
                y: 10
                anchors.horizontalCenter: parent.horizontalCenter
                width: 42
                height: 4.5
                radius: height / 2
                color: Theme.outline
                opacity: Theme.dark ? 1 : 0.9
            }

            RowLayout {
                id: headerRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: Fmt.sheetHeaderStartPadding(sheet.bodyPadding)
                anchors.rightMargin: Theme.spacing
                y: handle.y + handle.height + 8
                spacing: 6

                Label {
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    text: sheet.title
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Row {
                    id: actionRow
                    spacing: Theme.spacingXs
                }
                SheetCloseButton {
                    onDismiss: sheet.dismiss()
                }
            }
        }

        Flickable {
            id: flick
            objectName: "sheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: sheet.bodyTopPadding + bodyColumn.implicitHeight + sheet.bodyBottomPadding
            clip: true
            interactive: sheet.scrollable && contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: sheet.bodyTopPadding + bodyColumn.implicitHeight + sheet.bodyBottomPadding
            ScrollBar.vertical: ScrollBar { policy: flick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            Column {
                id: bodyColumn
                x: sheet.bodyPadding
                y: sheet.bodyTopPadding
                width: flick.width - 2 * sheet.bodyPadding
                spacing: Theme.spacing
            }
        }
    }
}
