pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The time of day of the due reminders, in 24-hour form, starting at the current one.
// Result: { hour, minute }.
AppSheet {
    id: sheet
    objectName: "reminderTimeSheet"
    title: L10n.t("settings.reminder_time")
    property int hour: 9
    property int minute: 0

    // A row a notch of the mouse wheel, down to the next one, as a platform's picker turns; a
    // touchpad's small steps add up to a row.
    component WheelTumbler: Tumbler {
        id: tumbler
        property int wheelRest: 0
        WheelHandler {
            onWheel: (event) => {
                tumbler.wheelRest += event.angleDelta.y
                const steps = Math.trunc(tumbler.wheelRest / 120)
                if (steps === 0) return
                tumbler.wheelRest -= steps * 120
                const n = tumbler.count
                tumbler.currentIndex = ((tumbler.currentIndex - steps) % n + n) % n
            }
        }
    }

    RowLayout {
        width: parent.width
        // Hours then minutes, read left to right in every language.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        spacing: Theme.spacingS
        Item { Layout.fillWidth: true }
        WheelTumbler {
            id: hours
            objectName: "reminderHours"
            model: 24
            currentIndex: sheet.hour
            visibleItemCount: 5
            delegate: timeDigit
        }
        Label {
            text: ":"
            font.pixelSize: Theme.fontDisplay
            font.bold: true
        }
        WheelTumbler {
            id: minutes
            objectName: "reminderMinutes"
            model: 60
            currentIndex: sheet.minute
            visibleItemCount: 5
            delegate: timeDigit
        }
        Item { Layout.fillWidth: true }
    }

    Component {
        id: timeDigit
        Label {
            required property int index
            text: Fmt.faDigitsIfFa(index < 10 ? "0" + index : String(index))
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.fontTitle
            opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
        }
    }

    FilledButton {
        objectName: "reminderTimeDone"
        width: parent.width
        text: L10n.t("common.done")
        onClicked: sheet.finish({ hour: hours.currentIndex, minute: minutes.currentIndex })
    }
}
