pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The saved templates by name, live; a tap picks one (result: its uuid), the bin deletes it with
// undo while the sheet stays open.
AppSheet {
    id: sheet
    objectName: "templatePickerSheet"

    title: L10n.t("projects.from_template")
    scrollable: true

    ProjectTemplatesModel { id: templates }

    Label {
        objectName: "templatesEmpty"
        width: parent.width
        visible: templates.empty
        text: L10n.t("projects.templates_empty")
        color: Theme.muted
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        topPadding: Theme.spacingL
        bottomPadding: Theme.spacingL
    }

    Repeater {
        model: templates
        delegate: ItemDelegate {
            id: row
            required property string uuid
            required property string name
            required property string summary
            objectName: "template-" + uuid
            width: parent ? parent.width : 0
            padding: Theme.spacing
            Accessible.name: row.name
            onClicked: sheet.finish(row.uuid)
            background: Rectangle {
                radius: Theme.radiusCard
                color: row.down ? Theme.pressedSurface : Theme.surface
                border.width: 1
                border.color: Theme.outline
            }
            contentItem: RowLayout {
                spacing: Theme.spacing
                AppIcon {
                    glyph: "copy"
                    size: Theme.icon
                    color: Theme.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingTiny
                    Label {
                        objectName: "templateName"
                        Layout.fillWidth: true
                        text: row.name
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "templateSummary"
                        Layout.fillWidth: true
                        text: row.summary
                        font.pixelSize: Theme.fontSmall
                        color: Theme.muted
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                }
                ToolButton {
                    objectName: "templateDelete-" + row.uuid
                    icon.source: Theme.iconUrl("delete")
                    Accessible.name: L10n.t("common.delete")
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: L10n.t("common.delete")
                    onClicked: {
                        const id = row.uuid
                        Sheets.deleteWithUndo(sheet.contentItem, "", false, () => Records.remove("project_templates", id), null)
                    }
                }
            }
        }
    }
}
