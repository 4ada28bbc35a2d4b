pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// One project's page: the title with its menu (save as template, delete), five tabs, and the
// running-timer bar at the bottom. A project that goes away leaves a bare header.
Page {
    id: page
    objectName: "projectDetailScreen"
    property int route: -1
    property string projectUuid
    property int currentTab: 0
    readonly property alias overview: overview
    readonly property bool showsBack: StackView.index > 0

    title: overview.exists ? overview.title : ""

    function back() {
        if (page.StackView.view) page.StackView.view.pop()
    }
    function deleteProject() {
        const uuid = page.projectUuid
        Sheets.deleteWithUndo(page, Records.projectConfirmMessage(uuid), false,
                              () => Records.deleteProject(uuid),
                              function(deleted) { if (deleted && page) page.back() })
    }
    // A list tab takes the keys (Up/Down, Enter, Delete); the others leave them to the page.
    function focusTab() {
        const shown = tabStack.children[page.currentTab]
        if (shown && shown.focusList) shown.focusList()
        else page.forceActiveFocus()
    }
    onCurrentTabChanged: page.focusTab()
    function exportDossier() {
        ProjectDossier.exportDossier(page, page.projectUuid)
    }

    ProjectOverview { id: overview; projectUuid: page.projectUuid }
    ProjectSheets { id: projectSheets }
    TaskSheets { id: taskSheets }
    FinanceSheets { id: financeSheets }

    // The page takes the keys once on top, and again whenever nothing holds them (a sheet or
    // dialog of the page has closed), so Escape goes back.
    focus: true
    StackView.onActivated: page.focusTab()
    Connections {
        target: page.Window.window
        enabled: page.StackView.status === StackView.Active
        function onActiveFocusItemChanged() {
            const window = page.Window.window
            const focused = page.Window.activeFocusItem
            if (!focused || !focused.parent || focused === window.contentItem) page.focusTab()
        }
    }
    Keys.onEscapePressed: page.back()
    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: page.StackView.status === StackView.Active
        onActivated: page.back()
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        implicitHeight: Theme.toolBarHeight
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingXs
            anchors.rightMargin: Theme.spacingXs
            spacing: Theme.spacingXs
            ToolButton {
                objectName: "projectDetailBack"
                visible: page.showsBack
                Accessible.name: L10n.t("common.back")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("common.back")
                onClicked: page.back()
                contentItem: Item {
                    AppIcon { anchors.centerIn: parent; glyph: "chevron_left"; directional: true }
                }
            }
            Label {
                objectName: "projectDetailTitle"
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ToolButton {
                id: menuButton
                objectName: "projectDetailMenu"
                visible: overview.exists
                icon.source: Theme.iconUrl("more_vert")
                Accessible.name: L10n.t("common.more")
                onClicked: menu.open()
                Menu {
                    id: menu
                    objectName: "projectDetailMenuPopup"
                    y: menuButton.height
                    MenuItem {
                        objectName: "projectDetailSaveTemplate"
                        text: L10n.t("projects.save_as_template")
                        onTriggered: projectSheets.saveProjectAsTemplate(page, page.projectUuid)
                    }
                    MenuItem {
                        objectName: "projectDetailDelete"
                        text: L10n.t("common.delete")
                        Material.foreground: Theme.destructive
                        onTriggered: page.deleteProject()
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: overview.exists

        TabBar {
            id: tabs
            objectName: "projectDetailTabs"
            Layout.fillWidth: true
            currentIndex: page.currentTab
            onCurrentIndexChanged: page.currentTab = currentIndex
            Material.background: "transparent"
            Repeater {
                model: ["overview", "milestones", "tasks", "money", "time"]
                delegate: TabButton {
                    required property string modelData
                    objectName: "projectTab_" + modelData
                    text: L10n.t("projects.tab_" + modelData)
                    width: implicitWidth
                    font.capitalization: Font.MixedCase
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outline }

        StackLayout {
            id: tabStack
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: page.currentTab
            ProjectOverviewTab {
                overview: overview
                projectSheets: projectSheets
                taskSheets: taskSheets
                onExportRequested: page.exportDossier()
                onEditRequested: Nav.open(Route.ProjectForm, { projectUuid: page.projectUuid })
            }
            ProjectMilestonesTab {
                projectUuid: page.projectUuid
                projectSheets: projectSheets
                financeSheets: financeSheets
            }
            ProjectTasksTab {
                projectUuid: page.projectUuid
                taskSheets: taskSheets
            }
            ProjectMoneyTab {
                projectUuid: page.projectUuid
                financeSheets: financeSheets
            }
            ProjectTimeTab {
                projectUuid: page.projectUuid
                taskSheets: taskSheets
            }
        }

        ActiveTimerBar {
            Layout.fillWidth: true
            sheets: taskSheets
        }
    }
}
