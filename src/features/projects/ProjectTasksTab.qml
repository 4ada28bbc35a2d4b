pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The project's tasks, open before done, then every file attached to them. A tap or Enter
// opens a task; a swipe, a long press or Delete removes it with undo.
ListTab {
    id: tab
    objectName: "projectTasksTab"
    required property string projectUuid
    required property TaskSheets taskSheets
    readonly property alias filesModel: files

    namePrefix: "projectTasks"
    model: tasks
    listSpacing: Theme.spacingS
    emptyIcon: "check_circle"
    emptyTitle: L10n.t("tasks.empty")
    emptySubtitle: L10n.t("tasks.empty_sub")
    addToolTip: L10n.t("tasks.new")
    onAddRequested: tab.newTask()
    onOpenRequested: (uuid) => tab.taskSheets.showTaskForm(tab, { existing: uuid }, null)
    onDeleteRequested: (uuid) => tab.list.currentItem.remove()

    ProjectTasksModel { id: tasks; projectUuid: tab.projectUuid }
    ProjectFilesModel {
        id: files
        projectUuid: tab.projectUuid
    }

    function newTask() {
        tab.taskSheets.showTaskForm(tab, { presetProjectUuid: tab.projectUuid })
    }
    function removeFile(taskUuid, attachmentUuid) {
        Sheets.confirmDelete(tab, L10n.t("common.confirm_delete"), function(ok) {
            if (ok && tab) files.removeFile(taskUuid, attachmentUuid)
        })
    }

    delegate: TaskListTile {
        required property string uuid
        width: ListView.view.width
        taskUuid: uuid
        context: tab
    }

    // The files scroll under the tasks: one list, one scroll bar.
    listFooter: ColumnLayout {
        width: tab.list.width
        spacing: Theme.spacingS

        SectionHeader {
            objectName: "projectFilesHeader"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingM
            title: L10n.t("projects.tab_files")
        }
        Label {
            objectName: "projectFilesSummary"
            Layout.fillWidth: true
            text: files.empty ? L10n.t("projects.files_empty_sub") : files.summaryText
            color: Theme.muted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: files
            delegate: AttachmentTile {
                id: fileTile
                required property string uuid
                required attachment
                required property string taskUuid
                required property string taskTitle
                Layout.fillWidth: true
                // Room for the task's title under the name and size.
                implicitHeight: 80
                subtitle: fileTile.taskTitle
                removable: true
                onRemoveRequested: tab.removeFile(fileTile.taskUuid, fileTile.attachment.uuid)
            }
        }
    }
}
