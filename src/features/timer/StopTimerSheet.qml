import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// Stopping the timer: its time live, pause or resume, a note and the billable switch; save or
// discard. Result: "stopped" or "discarded".
AppSheet {
    id: sheet
    objectName: "stopTimerSheet"
    title: L10n.t("timer.stop")
    scrollable: true

    // The last timer seen: a timer stopped elsewhere meanwhile stays on show as it was.
    property bool shownPaused: TimerState.paused
    property string shownTime: TimerState.elapsedText
    Connections {
        target: TimerState
        function onTicked() {
            if (TimerState.active) {
                sheet.shownTime = TimerState.elapsedText
                sheet.shownPaused = TimerState.paused
            }
        }
        function onChanged() {
            if (TimerState.active) {
                sheet.shownTime = TimerState.elapsedText
                sheet.shownPaused = TimerState.paused
            }
        }
    }
    Component.onCompleted: { shownTime = TimerState.elapsedText; shownPaused = TimerState.paused }

    Label {
        objectName: "stopTimerTime"
        width: parent.width
        text: sheet.shownTime
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Theme.scaled(40)
        font.bold: true
        color: sheet.shownPaused ? Theme.tone("muted") : Theme.primary
    }

    Button {
        objectName: "stopTimerPauseResume"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        font.capitalization: Font.MixedCase
        text: sheet.shownPaused ? L10n.t("timer.resume") : L10n.t("timer.pause")
        icon.source: sheet.shownPaused ? Theme.iconUrl("play") : Theme.iconUrl("pause")
        onClicked: sheet.shownPaused ? TimerState.resume() : TimerState.pause()
    }

    FieldLabel {
        width: parent.width
        text: L10n.t("timer.note")
        bottomPadding: 0
    }
    TextArea {
        id: noteField
        objectName: "stopTimerNote"
        width: parent.width
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
    }

    RowLayout {
        width: parent.width
        Label {
            Layout.fillWidth: true
            text: L10n.t("timer.billable")
            horizontalAlignment: Text.AlignLeft
        }
        Switch {
            id: billable
            objectName: "stopTimerBillable"
            checked: true
        }
    }

    RowLayout {
        width: parent.width
        spacing: Theme.spacing
        Button {
            objectName: "stopTimerDiscard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            flat: false
            font.capitalization: Font.MixedCase
            text: L10n.t("timer.discard")
            onClicked: {
                Sheets.confirm(sheet.contentItem, L10n.t("timer.discard_confirm"), L10n.t("timer.discard"), true, function(ok) {
                    if (!ok || !sheet.opened) return
                    sheet.finish("discarded")
                    TimerState.discard()
                })
            }
        }
        FilledButton {
            objectName: "stopTimerSave"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            text: L10n.t("timer.stop")
            icon.source: Theme.iconUrl("check")
            onClicked: {
                const note = noteField.text.trim()
                const host = SnackHost.capture(sheet.contentItem)
                const bill = billable.checked
                sheet.finish("stopped")
                const outcome = TimerState.stop(bill, note)
                if (!host) return
                SnackHost.dismiss()
                if (outcome === "saved") host.show(L10n.t("timer.entry_saved"), "", null, 4000)
                else if (outcome === "failed") host.show(L10n.t("common.error_failed"))
            }
        }
    }
}
