pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The status pill of a task tile: the status on a 12 % tint of its colour with a drop-down
// arrow; it opens the four statuses under itself and changes the task's status.
AbstractButton {
    id: pill
    objectName: "taskStatusMenu-" + pill.taskUuid
    property string taskUuid
    property string status
    property string label
    property color color
    // A hold on the board's card that became a drag is no tap.
    property bool suppressClick: false
    signal picked(string status)

    leftPadding: 8
    rightPadding: 4
    topPadding: 2
    bottomPadding: 2
    hoverEnabled: true
    Accessible.name: L10n.t("tasks.change_status")
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: L10n.t("tasks.change_status")
    onClicked: if (!pill.suppressClick) menu.open()

    background: Rectangle {
        radius: height / 2
        color: Theme.tint(pill.color, pill.pressed ? 0.22 : pill.hovered ? 0.17 : 0.12)
    }
    contentItem: RowLayout {
        spacing: 0
        Label {
            text: pill.label
            color: pill.color
            font.pixelSize: Math.round(10.5 * Theme.textScale)
            font.bold: true
        }
        AppIcon {
            glyph: "arrow_drop_down"
            size: 16
            color: pill.color
        }
    }

    component StatusItem: MenuItem {
        id: entry
        required property string value
        objectName: "taskStatus-" + entry.value
        onTriggered: pill.picked(entry.value)
        contentItem: RowLayout {
            spacing: Theme.spacingS + 2
            Rectangle {
                implicitWidth: 9
                implicitHeight: 9
                radius: 4.5
                color: TaskVocabulary.statusColor(entry.value)
            }
            Label {
                Layout.fillWidth: true
                text: TaskVocabulary.statusLabel(entry.value)
                horizontalAlignment: Text.AlignLeft
            }
            AppIcon {
                glyph: "check"
                size: Theme.iconS
                color: Theme.primary
                opacity: entry.value === pill.status ? 1 : 0
            }
        }
    }

    Menu {
        id: menu
        objectName: "taskStatusMenuPopup"
        y: pill.height
        StatusItem { value: "todo" }
        StatusItem { value: "doing" }
        StatusItem { value: "blocked" }
        StatusItem { value: "done" }
    }
}
