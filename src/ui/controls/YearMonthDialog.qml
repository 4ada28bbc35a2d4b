pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// Picks a year and a month. The year header steps one year at a time and opens a grid of every
// year of the range; tapping a month closes with { year, month }.
Dialog {
    id: dialog
    objectName: "yearMonthDialog"
    property bool jalali: true
    property int month: 1
    property int year: 1403
    property int shownYear: year
    property bool showingYears: false
    // The year grid opens scrolled to about the shown year.
    onShowingYearsChanged: if (showingYears) years.contentY = Fmt.yearGridOffset(shownYear, firstYear)
    property var choice: undefined
    signal finished(var result)

    readonly property var range: Fmt.yearRange(jalali, year)
    readonly property int firstYear: range.first
    readonly property int lastYear: range.last

    function finish(value) {
        choice = value
        close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 320
    height: 250 + footer.implicitHeight
    padding: Theme.spacing
    topPadding: Theme.spacingS
    onAboutToShow: choice = undefined
    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.sheet
        border.width: 1
        border.color: Theme.outline
    }
    onClosed: finished(choice)

    header: RowLayout {
        spacing: 0
        ToolButton {
            objectName: "yearBack"
            Layout.leftMargin: Theme.spacingS
            enabled: dialog.shownYear > dialog.firstYear
            icon.source: Theme.iconUrl("chevron_left")
            rotation: L10n.rtl ? 180 : 0
            onClicked: --dialog.shownYear
        }
        Button {
            font.capitalization: Font.MixedCase
            objectName: "yearHeader"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingS
            flat: true
            text: Fmt.faDigitsIfFa(String(dialog.shownYear))
            font.pixelSize: Theme.fontTitle
            font.bold: true
            icon.source: dialog.showingYears ? Theme.iconUrl("chevron_up") : Theme.iconUrl("arrow_drop_down")
            LayoutMirroring.enabled: false
            onClicked: {
                dialog.showingYears = !dialog.showingYears
            }
        }
        ToolButton {
            objectName: "yearForward"
            Layout.rightMargin: Theme.spacingS
            enabled: dialog.shownYear < dialog.lastYear
            icon.source: Theme.iconUrl("chevron_right")
            rotation: L10n.rtl ? 180 : 0
            onClicked: ++dialog.shownYear
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: dialog.showingYears ? 1 : 0

        Grid {
            id: months
            objectName: "monthGrid"
            columns: 3
            readonly property real cellWidth: width / 3
            readonly property real cellHeight: height / 4
            Repeater {
                model: 12
                delegate: Button {
                    font.capitalization: Font.MixedCase
                    id: monthButton
                    required property int index
                    readonly property bool isGiven: index + 1 === dialog.month && dialog.shownYear === dialog.year
                    objectName: "month_" + (index + 1)
                    width: months.cellWidth
                    height: months.cellHeight
                    topInset: 3
                    bottomInset: 3
                    leftInset: 3
                    rightInset: 3
                    flat: !isGiven
                    highlighted: isGiven
                    text: Fmt.monthName(index + 1, dialog.jalali)
                    font.bold: isGiven
                    onClicked: dialog.finish({ year: dialog.shownYear, month: monthButton.index + 1 })
                }
            }
        }

        Flickable {
            id: years
            objectName: "yearGrid"
            readonly property int count: dialog.lastYear - dialog.firstYear + 1
            clip: true
            contentHeight: yearCells.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Grid {
                id: yearCells
                width: years.width
                columns: 4
                Repeater {
                    model: years.count
                    delegate: Button {
                        font.capitalization: Font.MixedCase
                        id: yearButton
                        required property int index
                        readonly property int value: dialog.firstYear + index
                        objectName: "year_" + value
                        width: yearCells.width / 4
                        height: 52
                        topInset: 4
                        bottomInset: 4
                        leftInset: 3
                        rightInset: 3
                        flat: value !== dialog.shownYear
                        highlighted: value === dialog.shownYear
                        text: Fmt.faDigitsIfFa(String(value))
                        onClicked: {
                            dialog.shownYear = yearButton.value
                            dialog.showingYears = false
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            font.capitalization: Font.MixedCase
            objectName: "yearMonthCancel"
            flat: true
            text: L10n.t("common.cancel")
            onClicked: dialog.finish(undefined)
        }
    }
}
