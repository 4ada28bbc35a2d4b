pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A month of days to pick one from, in the Jalali or the Gregorian calendar; weeks start on
// Saturday. Tapping a day selects it; "done" closes with that day at local midnight.
AppSheet {
    id: sheet
    objectName: "datePickerSheet"
    property bool jalali: true
    property var initial: null  // a date or null
    // Gregorian limits (the Jalali calendar is limited by its own range).
    property date firstDate: new Date(2015, 0, 1)
    property date lastDate: new Date(2040, 0, 1)

    property int shownYear: 0
    property int shownMonth: 0
    property var picked: null  // { year, month, day } in the sheet's calendar

    readonly property int dayCount: jalali ? Fmt.jalaliMonthDays(shownYear, shownMonth)
                                           : Fmt.gregorianMonthDays(shownYear, shownMonth)
    readonly property int leadingBlanks: jalali ? Fmt.jalaliLeadingBlanks(shownYear, shownMonth)
                                                : Fmt.gregorianLeadingBlanks(shownYear, shownMonth)
    readonly property var today: {
        const t = Fmt.today()
        return jalali ? Fmt.jalaliOf(t) : { year: t.getFullYear(), month: t.getMonth() + 1, day: t.getDate() }
    }
    readonly property var weekdays: jalali && Fmt.isFa ? ["ش", "ی", "د", "س", "چ", "پ", "ج"] : latinWeekdays()
    readonly property bool canGoBack: jalali || shownYear * 12 + shownMonth > firstDate.getFullYear() * 12 + firstDate.getMonth() + 1
    readonly property bool canGoForward: jalali ? shownYear < 3177
                                                : shownYear * 12 + shownMonth < lastDate.getFullYear() * 12 + lastDate.getMonth() + 1

    function latinWeekdays() {
        const locale = Qt.locale(Fmt.language)
        const out = []
        for (let i = 0; i < 7; ++i) out.push(locale.dayName((6 + i) % 7, Locale.NarrowFormat))
        return out
    }
    function dateOf(y, m, d) { return jalali ? Fmt.fromJalali(y, m, d) : Fmt.fromGregorian(y, m, d) }
    function inRange(y, m, d) {
        if (jalali) return true
        const t = new Date(y, m - 1, d)
        return t >= firstDate && t <= lastDate
    }
    function step(delta) {
        let m = shownMonth + delta
        let y = shownYear
        if (m < 1) { m = 12; --y }
        if (m > 12) { m = 1; ++y }
        shownYear = y
        shownMonth = m
    }
    function monthTitle() {
        return Fmt.monthName(shownMonth, jalali) + " " + Fmt.faDigitsIfFa(String(shownYear))
    }

    title: L10n.t("common.select_date")
    bodyPadding: Theme.spacingM

    Component.onCompleted: {
        const start = initial ? initial : Fmt.today()
        if (jalali) {
            const j = Fmt.jalaliOf(start)
            if (j.year !== undefined) {
                shownYear = j.year
                shownMonth = j.month
                if (initial) picked = j
            }
        } else {
            let d = start
            if (d < firstDate) d = firstDate
            if (d > lastDate) d = lastDate
            shownYear = d.getFullYear()
            shownMonth = d.getMonth() + 1
            if (initial && inRange(d.getFullYear(), d.getMonth() + 1, d.getDate()))
                picked = { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate() }
        }
    }

    RowLayout {
        width: parent.width
        spacing: Theme.spacingXs
        RoundButton {
            objectName: "monthBack"
            flat: true
            enabled: sheet.canGoBack
            icon.source: Theme.iconUrl("chevron_left")
            // The start-side arrow points to the start: right in a right-to-left layout.
            rotation: L10n.rtl ? 180 : 0
            onClicked: sheet.step(-1)
        }
        Button {
            font.capitalization: Font.MixedCase
            objectName: "monthHeader"
            Layout.fillWidth: true
            flat: true
            text: sheet.monthTitle()
            font.pixelSize: Theme.fontSubtitle
            font.bold: true
            onClicked: Sheets.pickYearMonth(sheet.contentItem, sheet.jalali, sheet.shownMonth, sheet.shownYear,
                                            function(r) {
                                                if (!sheet || !r) return
                                                sheet.shownYear = r.year
                                                sheet.shownMonth = r.month
                                            })
        }
        RoundButton {
            objectName: "monthForward"
            flat: true
            enabled: sheet.canGoForward
            icon.source: Theme.iconUrl("chevron_right")
            rotation: L10n.rtl ? 180 : 0
            onClicked: sheet.step(1)
        }
    }

    Grid {
        id: grid
        objectName: "dayGrid"
        width: parent.width
        columns: 7
        readonly property real cell: width / 7

        Repeater {
            model: sheet.weekdays
            delegate: Label {
                required property string modelData
                width: grid.cell
                height: 30
                text: modelData
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Theme.fontSmall
                font.bold: true
                color: Theme.muted
            }
        }
        Repeater {
            model: sheet.leadingBlanks
            delegate: Item {
                objectName: "blankCell"
                width: grid.cell
                height: 44
            }
        }
        Repeater {
            model: sheet.dayCount
            delegate: AbstractButton {
                id: day
                required property int index
                readonly property int number: index + 1
                readonly property bool selected: sheet.picked !== null && sheet.picked.year === sheet.shownYear
                                                 && sheet.picked.month === sheet.shownMonth && sheet.picked.day === number
                readonly property bool isToday: sheet.today.year === sheet.shownYear && sheet.today.month === sheet.shownMonth
                                                && sheet.today.day === number
                objectName: "dayCell_" + number
                width: grid.cell
                height: 44
                enabled: sheet.inRange(sheet.shownYear, sheet.shownMonth, number)
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                contentItem: Label {
                    text: Fmt.faDigitsIfFa(String(day.number))
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.bold: day.selected || day.isToday
                    color: day.selected ? Theme.primaryText : day.enabled ? Theme.foreground : Theme.muted
                    opacity: day.enabled ? 1 : 0.45
                }
                background: Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, parent.height) - 4
                    height: width
                    radius: width / 2
                    color: day.selected ? Theme.primary
                         : day.hovered || day.visualFocus ? Theme.tint(Theme.primary, 0.10) : "transparent"
                    border.width: day.isToday && !day.selected ? 1.4 : 0
                    border.color: Theme.primary
                }
                onClicked: sheet.picked = { year: sheet.shownYear, month: sheet.shownMonth, day: day.number }
            }
        }
    }

    FilledButton {
        objectName: "dateDone"
        width: parent.width
        enabled: sheet.picked !== null
        text: L10n.t("common.done")
        onClicked: sheet.finish(sheet.dateOf(sheet.picked.year, sheet.picked.month, sheet.picked.day))
    }
}
