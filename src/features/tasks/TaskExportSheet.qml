pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// Which tasks go into the export (0 all, 1 open, 2 done) and in which format. The result is
// { format, choice }.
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
