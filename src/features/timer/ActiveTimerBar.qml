import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The running timer above the navigation: its title and time, live; pause or resume; a tap
// opens the stop sheet. No height without a timer.
Rectangle {
    id: bar
    objectName: "activeTimerBar"
    property TaskSheets sheets: TaskSheets {}
    readonly property color ink: TimerState.running ? Theme.primaryText : Theme.idleBarText

    visible: TimerState.active
    implicitHeight: TimerState.active ? 52 : 0
    color: TimerState.running ? Theme.primary : Theme.idleBar

    function openStop() { bar.sheets.showStopTimerSheet(bar) }

    MouseArea {
        objectName: "activeTimerBarTap"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: bar.openStop()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.pageMargin
        anchors.rightMargin: Theme.spacingS
        spacing: Theme.spacing

        AppIcon {
            glyph: TimerState.running ? "timer" : "pause_circle"
            size: Theme.icon
            color: bar.ink
        }
        Label {
            objectName: "activeTimerTitle"
            Layout.fillWidth: true
            text: TimerState.title + (TimerState.paused ? Fmt.dot + L10n.t("timer.paused") : "")
            color: bar.ink
            font.pixelSize: Theme.fontBody
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            objectName: "activeTimerTime"
            text: TimerState.elapsedText
            color: bar.ink
            font.pixelSize: Theme.fontSubtitle
            font.bold: true
        }
        ToolButton {
            objectName: "activeTimerPause"
            icon.source: TimerState.running ? Theme.iconUrl("pause") : Theme.iconUrl("play")
            icon.color: bar.ink
            Accessible.name: TimerState.running ? L10n.t("timer.pause") : L10n.t("timer.resume")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: Accessible.name
            onClicked: TimerState.running ? TimerState.pause() : TimerState.resume()
        }
        ToolButton {
            objectName: "activeTimerStop"
            icon.source: Theme.iconUrl("stop")
            icon.color: bar.ink
            Accessible.role: Accessible.Button
            Accessible.name: L10n.t("timer.stop")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("timer.stop")
            onClicked: bar.openStop()
        }
    }
}
