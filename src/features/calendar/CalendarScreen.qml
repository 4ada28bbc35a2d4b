pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A month of deadlines and tracked time (Jalali in Persian, Gregorian otherwise) and the list of
// the selected day; the add button creates a task due on that day. A page for the root navigator
// (Route.Calendar).
ScreenPage {
    id: page
    objectName: "calendarScreen"
    namePrefix: "calendar"
    title: L10n.t("calendar.title")
    searchable: false
    canAdd: false  // the page's own button sits above the content

    CalendarModel { id: calendarModel }
    readonly property alias calendar: calendarModel
    TaskSheets { id: taskSheets }

    // Wide: grid and day side by side. Tall: the grid on top, the day list scrolls below it.
    // Otherwise (short and wide) everything scrolls as one page.
    readonly property bool sideBySide: frame.width >= 900
    readonly property bool splitScroll: !sideBySide && frame.height >= 420
                                        && (frame.width < 600 || frame.height >= 560)

    function addTask() {
        return taskSheets.showTaskForm(page, { presetDueAt: calendarModel.selectedDate })
    }

    function openDue(projectUuid, invoiceUuid) {
        if (invoiceUuid.length > 0) Nav.open(Route.InvoiceForm, { invoiceUuid: invoiceUuid })
        else if (projectUuid.length > 0) Nav.open(Route.ProjectDetail, { projectUuid: projectUuid })
    }

    PageFrame {
        id: frame
        anchors.fill: parent

        Flickable {
            id: outer
            objectName: "calendarContent"
            anchors.fill: parent
            interactive: !page.sideBySide && !page.splitScroll
            contentHeight: interactive ? layout.implicitHeight : height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { visible: outer.interactive }

            GridLayout {
                id: layout
                width: outer.width
                height: outer.interactive ? implicitHeight : outer.height
                columns: page.sideBySide ? 3 : 1
                rowSpacing: 0
                columnSpacing: 0

                Flickable {
                    id: gridPane
                    Layout.preferredWidth: page.sideBySide ? 440 : -1
                    Layout.fillWidth: !page.sideBySide
                    Layout.fillHeight: page.sideBySide
                    Layout.preferredHeight: page.sideBySide ? -1 : monthGrid.implicitHeight
                    contentHeight: monthGrid.implicitHeight
                    interactive: page.sideBySide
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    CalendarMonthGrid {
                        id: monthGrid
                        width: gridPane.width
                        calendar: calendarModel
                    }
                }

                Rectangle {
                    Layout.preferredWidth: page.sideBySide ? 1 : -1
                    Layout.preferredHeight: page.sideBySide ? -1 : 1
                    Layout.fillWidth: !page.sideBySide
                    Layout.fillHeight: page.sideBySide
                    color: Theme.outline
                }

                Flickable {
                    id: dayPane
                    objectName: "calendarDay"
                    Layout.fillWidth: true
                    Layout.fillHeight: !outer.interactive
                    Layout.preferredHeight: outer.interactive ? dayColumn.implicitHeight : -1
                    contentHeight: dayColumn.implicitHeight
                    interactive: !outer.interactive
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    ScrollBar.vertical: ScrollBar { visible: dayPane.interactive }

                    ColumnLayout {
                        id: dayColumn
                        width: Math.min(dayPane.width - 2 * Theme.pageMargin, Theme.readingWidth)
                        x: (dayPane.width - width) / 2
                        spacing: Theme.spacingS

                        Item { implicitHeight: Theme.spacingXs }
                        Label {
                            objectName: "calendarDayTitle"
                            Layout.fillWidth: true
                            visible: page.sideBySide
                            text: calendarModel.selectedTitle
                            font.pixelSize: Theme.fontTitle
                            font.bold: true
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            objectName: "calendarWorked"
                            Layout.fillWidth: true
                            visible: calendarModel.workedText.length > 0
                            implicitHeight: workedRow.implicitHeight + 2 * Theme.spacing
                            radius: Theme.radiusCard
                            color: Theme.tint(Theme.green, 0.10)
                            border.width: 1
                            border.color: Theme.tint(Theme.green, 0.35)
                            RowLayout {
                                id: workedRow
                                anchors.fill: parent
                                anchors.margins: Theme.spacing
                                spacing: Theme.spacing
                                AppIcon { glyph: "timer"; size: Theme.icon; color: Theme.green }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label {
                                        Layout.fillWidth: true
                                        text: calendarModel.workedText
                                        font.bold: true
                                        font.pixelSize: Theme.fontBodyLarge
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: L10n.t("calendar.worked")
                                        color: Theme.muted
                                        font.pixelSize: Theme.fontSmall
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                }
                            }
                        }
                        Repeater {
                            model: calendarModel.taskUuids
                            delegate: TaskListTile {
                                id: taskTile
                                required property string modelData
                                Layout.fillWidth: true
                                taskUuid: taskTile.modelData
                                context: page
                            }
                        }
                        Repeater {
                            model: calendarModel.dueRows
                            delegate: CalendarDueCard {
                                id: due
                                required property var modelData
                                objectName: "due-" + due.modelData.key
                                Layout.fillWidth: true
                                glyph: due.modelData.glyph
                                title: due.modelData.title
                                caption: due.modelData.caption
                                onClicked: page.openDue(due.modelData.projectUuid, due.modelData.invoiceUuid)
                            }
                        }
                        Label {
                            objectName: "calendarNoEvents"
                            Layout.fillWidth: true
                            Layout.topMargin: Theme.spacingL
                            visible: calendarModel.dayEmpty
                            text: L10n.t("calendar.no_events")
                            color: Theme.muted
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                        Item { implicitHeight: Theme.addButtonClearance }
                    }
                }
            }
        }
    }

    FloatingAddButton {
        objectName: "calendarAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: L10n.t("calendar.new_task")
        Accessible.name: L10n.t("calendar.new_task")
        onClicked: page.addTask()
    }
}
