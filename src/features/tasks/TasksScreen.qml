// qmllint disable
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The tasks tab: every task in one of three views (today's sections, the board by status, all
// tasks by priority then the finished ones), searched and narrowed by the task filter, and
// exported as PDF or CSV as shown. The view belongs to the run (TasksView); the search and the
// export's done choice live with the screen. (Not a bound component file: the list's row loader
// builds its three row kinds from components declared inside the row.)
Page {
    id: page
    objectName: "tasksScreen"

    readonly property bool wide: Theme.isWide(width)
    readonly property int view: TasksView.view
    // 0 all, 1 open, 2 done.
    property int doneChoice: 0
    readonly property alias model: tasks
    readonly property alias searchField: search

    TasksModel {
        id: tasks
        view: page.view
    }
    TaskSheets { id: taskSheets }

    function newTask() { taskSheets.showTaskForm(page, {}, null) }
    function clearSearch() { search.clear() }

    function showExport() {
        return Sheets.showAppSheet(page, exportSheet, { choice: page.doneChoice }, function(result) {
            if (result === undefined || !page) return
            page.doneChoice = result.choice
            tasks.exportAs(page, result.format, result.choice)
        })
    }

    // The shell's search shortcut, while this tab is the one shown.
    Connections {
        target: SearchFocusRequest
        function onChanged() {
            if (Nav.isCurrentTab(Route.Tasks)) search.input.forceActiveFocus()
        }
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        implicitHeight: headerColumn.implicitHeight
        ColumnLayout {
            id: headerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.toolBarHeight
                Layout.leftMargin: Theme.spacing + (page.wide ? Theme.spacing : Theme.spacingXs)
                Layout.rightMargin: Theme.spacing
                spacing: Theme.spacingS
                Label {
                    objectName: "tasksTitle"
                    Layout.fillWidth: true
                    text: L10n.t("tasks.title")
                    font.pixelSize: Theme.fontHeadline
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                SheetTabs {
                    objectName: "tasksViewTabs"
                    visible: page.wide
                    Layout.preferredWidth: 360
                    labels: [L10n.t("tasks.view_today"), L10n.t("tasks.view_board"), L10n.t("tasks.view_all")]
                    currentIndex: page.view
                    onSelected: (index) => TasksView.view = index
                }
            }
            SheetTabs {
                objectName: "tasksViewTabsNarrow"
                visible: !page.wide
                Layout.fillWidth: true
                Layout.leftMargin: Theme.pageMargin
                Layout.rightMargin: Theme.pageMargin
                Layout.bottomMargin: Theme.spacingXs
                labels: [L10n.t("tasks.view_today"), L10n.t("tasks.view_board"), L10n.t("tasks.view_all")]
                currentIndex: page.view
                onSelected: (index) => TasksView.view = index
            }
        }
    }

    PageFrame {
        anchors.fill: parent

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacing

            // The search row stays over the empty state too, so the search shortcut finds it.
            RowLayout {
                id: searchRow
                readonly property real side: page.view === 1 ? Theme.pageMargin
                                                             : Math.max(Theme.pageMargin, (page.width - Theme.readingWidth) / 2 + Theme.pageMargin)
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingXs
                Layout.leftMargin: side
                Layout.rightMargin: side
                spacing: Theme.spacingS
                SearchField {
                    id: search
                    objectName: "tasksSearch"
                    Layout.fillWidth: true
                    hint: L10n.t("tasks.search_hint")
                    initialText: tasks.searchText
                    onSearch: (text) => tasks.searchText = text
                }
                PdfExportButton {
                    objectName: "tasksExport"
                    visible: !tasks.empty
                    action: function() { page.showExport() }
                }
            }

            EmptyState {
                objectName: "tasksEmpty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: tasks.empty
                icon: "check_circle"
                title: L10n.t("tasks.empty")
                subtitle: L10n.t("tasks.empty_sub")
                actionLabel: L10n.t("tasks.new")
                onAction: page.newTask()
            }

            EmptyState {
                objectName: "tasksNoMatch"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: tasks.searchNoMatch
                icon: "search_off"
                title: L10n.t("common.search_no_match")
                subtitle: L10n.t("common.search_no_match_sub")
                actionLabel: L10n.t("common.filter_clear")
                actionIcon: "clear"
                onAction: page.clearSearch()
            }

            TaskFilterBar {
                id: filterBar
                visible: !tasks.empty && !tasks.searchNoMatch
                context: page
                Layout.fillWidth: true
                Layout.leftMargin: searchRow.side
                Layout.rightMargin: searchRow.side
            }

            EmptyState {
                objectName: "tasksFilterNoMatch"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: filterBar.visible && tasks.filterNoMatch
                icon: "filter_off"
                title: L10n.t("tasks.filter_no_match")
                actionLabel: L10n.t("common.filter_clear")
                actionIcon: "clear"
                onAction: TaskFilterController.clear()
            }

            ListView {
                id: list
                objectName: "tasksList"
                visible: filterBar.visible && !tasks.filterNoMatch && page.view !== 1
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: Theme.spacingS
                leftMargin: searchRow.side
                rightMargin: searchRow.side
                bottomMargin: Theme.addButtonClearance
                model: visible ? tasks : null
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: Loader {
                    id: row
                    required property string uuid
                    required property string kind
                    required property string headerText
                    required property var pills
                    width: list.width - list.leftMargin - list.rightMargin
                    sourceComponent: row.kind === "task" ? taskRow : row.kind === "header" ? headerRow : statsRow

                    Component {
                        id: taskRow
                        TaskListTile {
                            taskUuid: row.uuid
                            context: page
                        }
                    }
                    Component {
                        id: headerRow
                        Item {
                            objectName: "tasksSection-" + row.uuid
                            implicitHeight: sectionTitle.implicitHeight + Theme.spacingS
                            SectionHeader {
                                id: sectionTitle
                                y: Theme.spacingS
                                width: parent.width
                                title: row.headerText
                            }
                        }
                    }
                    Component {
                        id: statsRow
                        Rectangle {
                            objectName: "tasksStats"
                            implicitHeight: pillFlow.implicitHeight + 2 * Theme.spacing
                            radius: Theme.radiusCard
                            color: Theme.surface
                            border.width: 1
                            border.color: Theme.outline
                            Flow {
                                id: pillFlow
                                x: Theme.spacing
                                y: Theme.spacing
                                width: parent.width - 2 * Theme.spacing
                                spacing: Theme.spacingS
                                Repeater {
                                    model: row.pills
                                    delegate: Rectangle {
                                        id: pill
                                        required property var modelData
                                        readonly property color tone: pill.modelData.color.length > 0 ? pill.modelData.color : Theme.primary
                                        width: pillRow.implicitWidth + 16
                                        height: pillRow.implicitHeight + 8
                                        radius: height / 2
                                        color: Theme.tint(pill.tone, 0.09)
                                        Row {
                                            id: pillRow
                                            anchors.centerIn: parent
                                            spacing: 6
                                            Rectangle {
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: 7
                                                height: 7
                                                radius: 3.5
                                                color: pill.tone
                                            }
                                            Label {
                                                text: pill.modelData.label
                                                font.pixelSize: Theme.fontSmall
                                                font.bold: true
                                                color: pill.tone
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Loader {
                objectName: "tasksBoardHolder"
                active: page.view === 1
                visible: filterBar.visible && !tasks.filterNoMatch && page.view === 1
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: TaskBoard {
                    searchText: tasks.searchText
                    context: page
                }
            }
        }
    }

    FloatingAddButton {
        objectName: "tasksAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: L10n.t("tasks.new")
        onClicked: page.newTask()
    }

    Component {
        id: exportSheet
        AppSheet {
            id: sheet
            objectName: "tasksExportSheet"
            property int choice: 0
            title: L10n.t("tasks.export_title")
            FieldLabel { width: parent.width; text: L10n.t("tasks.export_done_filter") }
            Flow {
                width: parent.width
                spacing: Theme.spacingS
                Repeater {
                    model: [L10n.t("common.all"), L10n.t("tasks.export_open"), L10n.t("tasks.status_done")]
                    delegate: AbstractButton {
                        id: chip
                        required property string modelData
                        required property int index
                        readonly property bool selected: sheet.choice === chip.index
                        objectName: "tasksExportChoice-" + chip.index
                        text: chip.modelData
                        hoverEnabled: true
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 7
                        bottomPadding: 7
                        onClicked: sheet.choice = chip.index
                        contentItem: Label {
                            text: chip.text
                            font.bold: chip.selected
                            color: chip.selected ? Theme.primary : Theme.foreground
                        }
                        background: Rectangle {
                            radius: height / 2
                            color: chip.selected ? Theme.selectedTint : chip.hovered ? Theme.hoverTint : "transparent"
                            border.width: 1
                            border.color: chip.selected ? Theme.primary : Theme.outline
                        }
                    }
                }
            }
            Item { width: 1; height: Theme.spacingS }
            ExportFormatButtons {
                width: parent.width
                onSelected: (format) => sheet.finish({ format: format, choice: sheet.choice })
            }
        }
    }
}
