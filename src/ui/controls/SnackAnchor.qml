import QtQuick
import Zelvant

// Wraps the home shell's bottom chrome (navigation and timer bars) and publishes its height as
// the shared bottom inset, so toasts float above it; 0 once it leaves the screen.
Item {
    id: anchor
    objectName: "snackAnchor"
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function publish() {
        if (anchor) SnackHost.publishInset(anchor.visible ? anchor.height : 0)
    }
    // After the frame's layout has settled, and once per change.
    onHeightChanged: publishLater.restart()
    onVisibleChanged: publishLater.restart()
    Component.onCompleted: publishLater.restart()

    Timer {
        id: publishLater
        interval: 0
        onTriggered: anchor.publish()
    }
    Component.onDestruction: SnackHost.publishInset(0)

    Item {
        id: holder
        anchors.fill: parent
    }
}
