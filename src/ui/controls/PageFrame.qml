import QtQuick

// Centres its content and keeps it at most 1150 wide.
Item {
    id: frame
    objectName: "pageFrame"
    default property alias content: inner.data
    readonly property real maxWidth: 1150

    Item {
        id: inner
        width: Math.min(frame.width, frame.maxWidth)
        height: frame.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
