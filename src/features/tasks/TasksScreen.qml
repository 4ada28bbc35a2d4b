pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The tasks tab: every task in one of three views (today's sections, the board by status, all
// tasks by priority then the finished ones), searched and narrowed by the task filter, and
// exported as PDF or CSV as shown. The view belongs to the run (TasksView); the search and the
// export's done choice live with the screen.
Page {
    id: page
    objectName: "tasksScreen"
    Accessible.name: L10n.t("tasks.title")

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
        return taskSheets.showTaskExport(page, page.doneChoice, function(result) {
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
            // Anchors, not a row layout: the tab is built hidden, and a layout does not take
            // in a child that becomes visible while the layout itself is not shown, which
            // left the wide view tabs over the title on the first show.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.toolBarHeight
                Label {
                    objectName: "tasksTitle"
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing + (page.wide ? Theme.spacing : Theme.spacingXs)
                    anchors.right: wideTabs.visible ? wideTabs.left : parent.right
                    anchors.rightMargin: Theme.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("tasks.title")
                    font.pixelSize: Theme.fontHeadline
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                SheetTabs {
                    id: wideTabs
                    objectName: "tasksViewTabs"
                    visible: page.wide
                    width: 360
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing
                    anchors.verticalCenter: parent.verticalCenter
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
                objectName: "tasksSearchRow"
                readonly property real side: page.view === 1 ? Theme.pageMargin
                                                             : Math.max(Theme.pageMargin, (parent.width - Theme.readingWidth) / 2)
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
                bottomMargin: Theme.addButtonClearance
                model: visible ? tasks : null
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                // The row kinds are files of their own: a bound row cannot build components
                // declared inside it.
                delegate: Loader {
                    id: row
                    required property string uuid
                    required property string kind
                    required property string headerText
                    required property var pills
                    // The list spans the page (its scroll bar at the edge, off the rows); each
                    // row keeps the search row's side on both ends, which mirrors by itself.
                    x: searchRow.side
                    width: list.width - 2 * searchRow.side
                    Component.onCompleted: {
                        if (row.kind === "task")
                            row.setSource("TaskListTile.qml", { taskUuid: row.uuid, context: page })
                        else if (row.kind === "header")
                            row.setSource("TaskSectionRow.qml", { sectionId: row.uuid, title: row.headerText })
                        else
                            row.setSource("TaskStatsCard.qml", { pills: row.pills })
                    }
                    Binding {
                        when: row.kind === "header" && row.status === Loader.Ready
                        target: row.item
                        property: "title"
                        value: row.headerText
                    }
                    Binding {
                        when: row.kind === "stats" && row.status === Loader.Ready
                        target: row.item
                        property: "pills"
                        value: row.pills
                    }
                }
            }

            // Loaded from its file: a bound page cannot lend an inline component to a loader.
            Loader {
                id: boardHolder
                objectName: "tasksBoardHolder"
                active: page.view === 1
                visible: filterBar.visible && !tasks.filterNoMatch && page.view === 1
                Layout.fillWidth: true
                Layout.fillHeight: true
                source: "TaskBoard.qml"
            }
            Binding {
                when: boardHolder.status === Loader.Ready
                target: boardHolder.item
                property: "searchText"
                value: tasks.searchText
            }
            Binding {
                when: boardHolder.status === Loader.Ready
                target: boardHolder.item
                property: "context"
                value: page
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
}
