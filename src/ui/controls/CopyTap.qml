import QtQuick
import QtQuick.Controls
import Zelvant

// Makes its content a copy target. `copyText` is a string or a function giving it; the content
// reads `copied` (for example through a CopyTickIcon) to show the 1.4 s check mark.
AbstractButton {
    id: tap
    objectName: "copyTap"
    property var copyText
    property real radius: Theme.radius
    readonly property bool copied: copiedTimer.running
    default property alias content: holder.data
    readonly property int copiedMs: 1400

    function copy() {
        const raw = typeof copyText === "function" ? copyText.call(null) : copyText
        const clean = String(raw === undefined || raw === null ? "" : raw).trim()
        if (clean.length === 0) {
            SnackHost.showSnack(tap, L10n.t("common.nothing_to_copy"), "", null, 0)
            return
        }
        Ui.copyText(clean)
        Ui.hapticTick()
        copiedTimer.restart()
    }

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: holder.childrenRect.width + leftPadding + rightPadding
    implicitHeight: holder.childrenRect.height + topPadding + bottomPadding
    padding: 0
    onClicked: copy()

    // Stops with the control, so a view that is gone is never turned back.
    Timer {
        id: copiedTimer
        interval: tap.copiedMs
    }

    Item {
        id: holder
        anchors.fill: parent
    }
    background: Rectangle {
        radius: tap.radius
        color: tap.down ? Theme.tint(Theme.foreground, 0.10)
             : tap.hovered ? Theme.tint(Theme.foreground, 0.05) : "transparent"
        border.width: tap.visualFocus ? 1.5 : 0
        border.color: Theme.primary
    }
}
