pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The month header, the weekday initials and the day cells of a CalendarModel, at most 480 px
// wide and centred. Tapping the month label picks another month.
Item {
    id: monthGrid
    required property CalendarModel calendar
    readonly property real gridWidth: Math.min(width - 2 * Theme.spacingM, 480)
    readonly property real cellSize: Math.floor(gridWidth / 7)
    implicitHeight: column.implicitHeight + 2 * Theme.spacingS

    function pickMonth() {
        const cal = monthGrid.calendar
        Sheets.pickYearMonth(monthGrid, cal.jalali, cal.month, cal.year, function(r) {
            if (r !== undefined && r !== null && monthGrid) cal.setMonth(r.year, r.month)
        })
    }

    ColumnLayout {
        id: column
        width: monthGrid.cellSize * 7
        x: (monthGrid.width - width) / 2
        y: Theme.spacingS
        spacing: Theme.spacingXs

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            ToolButton {
                objectName: "calendarPrevious"
                Accessible.name: L10n.t("calendar.previous_month")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("calendar.previous_month")
                onClicked: monthGrid.calendar.previousMonth()
                contentItem: Item {
                    AppIcon { anchors.centerIn: parent; glyph: "chevron_left"; directional: true }
                }
            }
            ItemDelegate {
                id: monthButton
                objectName: "calendarMonth"
                Layout.fillWidth: true
                Accessible.name: monthGrid.calendar.monthLabel
                onClicked: monthGrid.pickMonth()
                contentItem: Label {
                    text: monthGrid.calendar.monthLabel
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: monthButton.hovered ? Theme.hoverTint : "transparent"
                }
            }
            ToolButton {
                objectName: "calendarNext"
                Accessible.name: L10n.t("calendar.next_month")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("calendar.next_month")
                onClicked: monthGrid.calendar.nextMonth()
                contentItem: Item {
                    AppIcon { anchors.centerIn: parent; glyph: "chevron_right"; directional: true }
                }
            }
        }

        Row {
            Layout.fillWidth: true
            Repeater {
                model: monthGrid.calendar.weekdays
                delegate: Label {
                    id: initial
                    required property string modelData
                    required property int index
                    width: monthGrid.cellSize
                    text: initial.modelData
                    horizontalAlignment: Text.AlignHCenter
                    color: monthGrid.calendar.jalali && initial.index === 6 ? Theme.error : Theme.muted
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                }
            }
        }

        Grid {
            objectName: "calendarGrid"
            columns: 7
            Repeater {
                model: monthGrid.calendar.leadingBlanks
                delegate: Item {
                    width: monthGrid.cellSize
                    height: monthGrid.cellSize
                }
            }
            Repeater {
                model: monthGrid.calendar.cells
                delegate: AbstractButton {
                    id: cell
                    required property var modelData
                    readonly property bool isSelected: cell.modelData.selected
                    objectName: "day-" + cell.modelData.day
                    width: monthGrid.cellSize
                    height: monthGrid.cellSize
                    Accessible.name: cell.modelData.a11yName
                    Accessible.description: cell.modelData.a11yValue
                    onClicked: monthGrid.calendar.selectDay(cell.modelData.day)

                    background: Item {
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 3
                            radius: width / 2
                            color: cell.isSelected ? Theme.primary
                                                 : (cell.modelData.tint > 0 ? Theme.tint(Theme.green, cell.modelData.tint)
                                                                            : (cell.hovered ? Theme.hoverTint : "transparent"))
                            border.width: cell.modelData.today && !cell.isSelected ? 1.4 : 0
                            border.color: Theme.primary
                        }
                    }
                    contentItem: Item {
                        Column {
                            anchors.centerIn: parent
                            spacing: 1
                            Label {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: cell.modelData.label
                                font.pixelSize: Theme.fontBody
                                font.bold: cell.isSelected || cell.modelData.today
                                color: cell.isSelected ? Theme.primaryText
                                                       : (cell.modelData.dayOff ? Theme.error : Theme.foreground)
                            }
                            // The dot's place is kept, so numbers line up whether a day has one or not.
                            Item {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 6
                                height: 6
                                Rectangle {
                                    objectName: "dot-" + cell.modelData.day
                                    visible: cell.modelData.dot
                                    anchors.fill: parent
                                    radius: 3
                                    color: cell.isSelected ? Theme.primaryText : Theme.primary
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
