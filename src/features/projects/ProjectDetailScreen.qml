import QtQuick
import QtQuick.Controls
import Zelvant

// Stands in for the project's page until it lands: its header already edits the project and
// saves its terms as a template.
ScreenPage {
    id: page
    objectName: "projectDetailScreen"
    namePrefix: "projectDetail"
    property string projectUuid
    title: L10n.t("projects.detail_title")
    searchable: false
    canAdd: false

    ProjectSheets { id: sheets }

    actions: [
        ToolButton {
            objectName: "projectDetailEdit"
            icon.source: "qrc:/icons/note.svg"
            Accessible.name: L10n.t("common.edit")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("common.edit")
            onClicked: Nav.open(Route.ProjectForm, { projectUuid: page.projectUuid })
        },
        ToolButton {
            objectName: "projectDetailSaveTemplate"
            icon.source: "qrc:/icons/copy.svg"
            Accessible.name: L10n.t("projects.save_as_template")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("projects.save_as_template")
            onClicked: sheets.saveProjectAsTemplate(page, page.projectUuid)
        }
    ]

    EmptyState {
        anchors.centerIn: parent
        width: parent.width
        icon: "folder"
        title: page.title
        subtitle: L10n.t("projects.detail_placeholder")
    }
}
