import QtQuick
import QtQuick.Controls.Material
import Zelvant

// The copy icon that turns into a check mark in the copied colour while `copied` is set,
// with a 180 ms fade and scale.
Item {
    id: tick
    property bool copied: false
    property real size: Theme.iconM
    property color color: Material.foreground
    readonly property color copiedColor: Theme.copied
    implicitWidth: size
    implicitHeight: size

    AppIcon {
        anchors.centerIn: parent
        glyph: "copy"
        size: tick.size
        color: tick.color
        opacity: tick.copied ? 0 : 1
        scale: tick.copied ? 0.75 : 1
        Behavior on opacity { NumberAnimation { duration: Theme.durationShort } }
        Behavior on scale { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutBack } }
    }
    AppIcon {
        objectName: "copyTick"
        anchors.centerIn: parent
        glyph: "check"
        size: tick.size
        color: tick.copiedColor
        opacity: tick.copied ? 1 : 0
        scale: tick.copied ? 1 : 0.75
        Behavior on opacity { NumberAnimation { duration: Theme.durationShort } }
        Behavior on scale { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutBack } }
    }
}
