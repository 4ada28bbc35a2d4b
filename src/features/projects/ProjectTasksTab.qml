pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The project's tasks, open before done, then every file attached to them.
Item {
    id: tab
    objectName: "projectTasksTab"
    required property string projectUuid
    required property TaskSheets taskSheets
    readonly property alias filesModel: files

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

    EmptyState {
        objectName: "projectTasksEmpty"
        anchors.centerIn: parent
        width: parent.width
        visible: tasks.empty
        icon: "check_circle"
        title: L10n.t("tasks.empty")
        subtitle: L10n.t("tasks.empty_sub")
        actionLabel: L10n.t("tasks.new")
        onAction: tab.newTask()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !tasks.empty
        contentWidth: width
        contentHeight: body.implicitHeight + Theme.addButtonClearance
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            width: Math.min(flick.width - 2 * Theme.pageMargin, Theme.readingWidth)
            x: (flick.width - width) / 2
            y: Theme.spacingM
            spacing: Theme.spacingS

            // Plain columns: the tiles size themselves from their width.
            Column {
                id: taskColumn
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Repeater {
                    model: tasks
                    delegate: TaskListTile {
                        required property string uuid
                        width: taskColumn.width
                        taskUuid: uuid
                        context: tab
                    }
                }
            }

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
            Column {
                id: fileColumn
                Layout.fillWidth: true
                spacing: Theme.spacingXs
                Repeater {
                model: files
                delegate: AttachmentTile {
                    id: fileTile
                    required property string uuid
                    required attachment
                    required property string taskUuid
                    required property string taskTitle
                    width: fileColumn.width
                    // Room for the task's title under the name and size.
                    implicitHeight: 80
                    subtitle: fileTile.taskTitle
                    removable: true
                    onRemoveRequested: tab.removeFile(fileTile.taskUuid, fileTile.attachment.uuid)
                }
                }
            }
        }
    }

    FloatingAddButton {
        objectName: "task_fab"
        visible: !tasks.empty
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: L10n.t("tasks.new")
        Accessible.name: L10n.t("tasks.new")
        onClicked: tab.newTask()
    }
}
