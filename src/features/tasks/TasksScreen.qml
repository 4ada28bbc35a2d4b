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
    readonly property alias searchField: body.searchField
    readonly property alias list: body.list

    TasksModel {
        id: tasks
        view: page.view
    }
    TaskSheets { id: taskSheets }

    function newTask() { taskSheets.showTaskForm(page, {}, null) }
    function clearSearch() { body.searchField.clear() }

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
            if (Nav.isCurrentTab(Route.Tasks)) body.focusSearch()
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

        RecordListView {
            id: body
            anchors.fill: parent
            namePrefix: "tasks"
            model: tasks
            listSpacing: Theme.spacingS
            // The board's columns take the page's width.
            fullWidth: page.view === 1
            // The search row stays over the empty state too, so the search shortcut finds it.
            searchWhenEmpty: true
            searchHint: L10n.t("tasks.search_hint")
            // The filter's no-match state is the filter bar's own, under the bar.
            noMatch: tasks.searchNoMatch
            listShown: page.view !== 1 && !tasks.filterNoMatch
            emptyIcon: "check_circle"
            emptyTitle: L10n.t("tasks.empty")
            emptySubtitle: L10n.t("tasks.empty_sub")
            emptyActionLabel: L10n.t("tasks.new")
            onEmptyAction: page.newTask()
            // Section headers and the stats card are rows too: only a task opens or goes.
            onOpenRequested: (uuid) => {
                if (body.currentRow.kind === "task") taskSheets.showTaskForm(page, { existing: uuid }, null)
            }
            onDeleteRequested: (uuid) => {
                if (body.currentRow.kind === "task") body.currentRow.item.remove()
            }

            searchActions: [
                PdfExportButton {
                    objectName: "tasksExport"
                    visible: !tasks.empty
                    action: function() { page.showExport() }
                }
            ]
            filters: [
                TaskFilterBar {
                    id: filterBar
                    visible: !tasks.empty && !tasks.searchNoMatch
                    context: page
                    Layout.fillWidth: true
                }
            ]
            replacement: [
                EmptyState {
                    objectName: "tasksFilterNoMatch"
                    anchors.fill: parent
                    visible: page.view !== 1 && tasks.filterNoMatch
                    icon: "filter_off"
                    title: L10n.t("tasks.filter_no_match")
                    actionLabel: L10n.t("common.filter_clear")
                    actionIcon: "clear"
                    onAction: TaskFilterController.clear()
                },
                // Loaded from its file: a bound page cannot lend an inline component to a loader.
                Loader {
                    id: boardHolder
                    objectName: "tasksBoardHolder"
                    anchors.fill: parent
                    active: page.view === 1
                    visible: active
                    source: "TaskBoard.qml"
                }
            ]

            // The row kinds are files of their own: a bound row cannot build components
            // declared inside it.
            delegate: Loader {
                id: row
                required property string uuid
                required property string kind
                required property string headerText
                required property var pills
                width: ListView.view.width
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

    FloatingAddButton {
        objectName: "tasksAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: L10n.t("tasks.new")
        onClicked: page.newTask()
    }
}
