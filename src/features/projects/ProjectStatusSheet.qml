pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The six project statuses, each with its colour; the current one is ticked. Result: the chosen
// status name.
AppSheet {
    id: sheet
    objectName: "projectStatusSheet"
    property string current

    title: L10n.t("projects.status")

    Repeater {
        model: ProjectVocabulary.statuses()
        delegate: ItemDelegate {
            id: row
            required property var modelData
            objectName: "statusOption_" + modelData.value
            width: parent ? parent.width : 0
            height: Theme.rowHeight
            Accessible.name: modelData.label
            onClicked: sheet.finish(modelData.value)
            contentItem: RowLayout {
                spacing: Theme.spacing
                Rectangle {
                    width: 12
                    height: 12
                    radius: 6
                    color: row.modelData.color
                }
                Label {
                    Layout.fillWidth: true
                    text: row.modelData.label
                    font.bold: row.modelData.value === sheet.current
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                AppIcon {
                    objectName: "statusCurrent"
                    visible: row.modelData.value === sheet.current
                    glyph: "check"
                    size: Theme.iconM
                    color: Theme.primary
                }
            }
        }
    }
}
