import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The main button of a form: filled, full width; while busy it is disabled and shows a small
// progress circle instead of its label.
FilledButton {
    id: button
    property bool busy: false
    enabled: !button.busy
    implicitHeight: 52
    font.bold: true
    contentItem: Label {
        // Empty while busy: the label keeps its height and the circle takes its place.
        text: button.busy ? "" : button.text
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.enabled ? Theme.primaryText : Theme.muted
        BusyIndicator {
            objectName: "busyIndicator"
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            implicitWidth: 26
            implicitHeight: 26
            padding: 0
            Material.accent: Theme.foreground
        }
    }
}
