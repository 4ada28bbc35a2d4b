pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The projects tab: searchable, narrowed by status and client, open projects first; finished
// ones wait under a collapsed header while nothing narrows the list. Cards go two to a row from
// 680 pixels of width on. Tapping a card opens the project; its chip changes the status.
ScreenPage {
    id: page
    objectName: "projectsScreen"
    namePrefix: "projects"
    title: L10n.t("projects.title")

    ProjectsModel {
        id: projects
        availableWidth: page.list.width - page.list.leftMargin - page.list.rightMargin
    }
    ProjectSheets { id: sheets }

    model: projects
    searchHint: L10n.t("projects.search_hint")
    emptyIcon: "folder"
    emptyTitle: L10n.t("projects.empty")
    emptySubtitle: L10n.t("projects.empty_sub")
    addToolTip: L10n.t("projects.new")
    searchWhenEmpty: true

    function openProject(uuid) { Nav.open(Route.ProjectDetail, { projectUuid: uuid }) }
    function newProject() { Nav.open(Route.ProjectForm, { projectUuid: "" }) }

    onAddRequested: page.newProject()
    onOpenRequested: (uuid) => uuid === projects.headerKey ? projects.toggleFinished() : page.openProject(uuid)
    onDeleteRequested: (uuid) => {
        if (uuid !== projects.headerKey)
            Sheets.deleteWithUndo(page, Records.projectConfirmMessage(uuid), false, () => Records.deleteProject(uuid), null)
    }
    onFiltersCleared: projects.clearFilters()

    // The shell's search shortcut, while this tab is the one shown.
    Connections {
        target: SearchFocusRequest
        function onChanged() {
            if (Nav.isCurrentTab(Route.Projects)) page.searchField.input.forceActiveFocus()
        }
    }

    filters: [
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 0
            FieldLabel { Layout.fillWidth: true; text: L10n.t("projects.status") }
            SearchablePicker {
                objectName: "projectsStatusFilter"
                Layout.fillWidth: true
                title: L10n.t("projects.status")
                options: projects.statusOptions
                selected: projects.statusFilter
                onPicked: (value) => projects.statusFilter = value
            }
        },
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 0
            FieldLabel { Layout.fillWidth: true; text: L10n.t("reports.client") }
            SearchablePicker {
                objectName: "projectsClientFilter"
                Layout.fillWidth: true
                title: L10n.t("reports.client")
                options: projects.clientOptions
                selected: projects.clientFilter
                onPicked: (value) => projects.clientFilter = value
            }
        }
    ]

    delegate: Item {
        id: row
        required property string uuid
        required property string kind
        required property var cards
        required property string headerText
        required property bool expanded
        readonly property real gap: Theme.spacingS + 2
        readonly property real cellWidth: (width - gap * (projects.columns - 1)) / projects.columns

        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        height: row.kind === "finishedHeader" ? header.implicitHeight : cardRow.implicitHeight

        ItemDelegate {
            id: header
            objectName: "projectsFinishedHeader"
            visible: row.kind === "finishedHeader"
            width: parent.width
            topPadding: Theme.spacingS
            bottomPadding: Theme.spacingS
            leftPadding: Theme.spacingXs
            Accessible.name: row.headerText
            onClicked: projects.toggleFinished()
            background: Rectangle {
                radius: Theme.radius
                color: header.down ? Theme.pressTint : header.hovered ? Theme.hoverTint : "transparent"
            }
            contentItem: RowLayout {
                spacing: Theme.spacingS
                AppIcon {
                    glyph: row.expanded ? "chevron_up" : "chevron_down"
                    size: Theme.iconM
                    color: Theme.muted
                }
                Label {
                    objectName: "projectsFinishedText"
                    Layout.fillWidth: true
                    text: row.headerText
                    font.bold: true
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
            }
        }

        RowLayout {
            id: cardRow
            visible: row.kind === "cards"
            width: parent.width
            height: implicitHeight
            spacing: row.gap
            Repeater {
                model: row.cards
                delegate: ProjectCard {
                    required property var modelData
                    Layout.preferredWidth: row.cellWidth
                    Layout.fillHeight: true
                    uuid: modelData.uuid
                    title: modelData.title
                    status: modelData.status
                    statusLabel: modelData.statusLabel
                    statusColor: modelData.statusColor
                    progress: modelData.progress
                    percentText: modelData.percentText
                    hasTasks: modelData.hasTasks
                    clientName: modelData.clientName
                    tasksText: modelData.tasksText
                    deadlineText: modelData.deadlineText
                    deadlineTone: modelData.deadlineTone
                    moneyText: modelData.moneyText
                    onOpen: (uuid) => page.openProject(uuid)
                    onStatusTapped: (uuid, status) => sheets.showProjectStatusPicker(page, uuid, status)
                }
            }
            // An odd last card keeps its column's width.
            Item {
                visible: row.cards.length < projects.columns
                Layout.preferredWidth: row.cellWidth
            }
        }
    }
}
