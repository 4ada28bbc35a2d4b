pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The read-only view of the task being edited, from the form's current values.
Column {
    id: panel
    objectName: "taskOverviewPanel"
    required property TaskForm form
    // Tracked seconds, live while this task's timer runs.
    property real trackedSeconds: 0
    spacing: Theme.spacing

    readonly property var statusOption: form.statusOption
    readonly property var priorityOption: form.priorityOption
    readonly property var repeatOption: form.repeatOption
    readonly property bool overdue: form.status !== "done" && form.dueAt !== null && form.dueAt < Fmt.today()

    component Pill: Rectangle {
        property string text
        property color tone
        radius: height / 2
        height: 26
        width: pillLabel.implicitWidth + 2 * Theme.spacing
        color: Theme.tint(tone, 0.16)
        Label {
            id: pillLabel
            anchors.centerIn: parent
            text: parent.text
            color: parent.tone
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
    }
    component Fact: RowLayout {
        property string glyph
        property string label
        property string value
        property color valueColor: Theme.foreground
        spacing: Theme.spacingS
        AppIcon { glyph: parent.glyph; size: Theme.iconS; color: Theme.muted }
        Label {
            text: parent.label
            color: Theme.muted
            font.pixelSize: Theme.fontLabel
        }
        Label {
            Layout.fillWidth: true
            text: parent.value
            color: parent.valueColor
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            font.pixelSize: Theme.fontBody
        }
    }

    Label {
        objectName: "overviewTitle"
        width: parent.width
        text: panel.form.title.trim().length > 0 ? panel.form.title.trim() : L10n.t("tasks.untitled")
        font.pixelSize: Theme.fontTitle
        font.bold: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    Flow {
        width: parent.width
        spacing: Theme.spacingS
        Pill { text: panel.statusOption ? panel.statusOption.label : ""; tone: panel.statusOption ? panel.statusOption.color : Theme.muted }
        Pill { text: panel.priorityOption ? panel.priorityOption.label : ""; tone: panel.priorityOption ? panel.priorityOption.color : Theme.muted }
        Pill {
            visible: panel.form.repeat !== "none"
            text: panel.repeatOption ? panel.repeatOption.label : ""
            tone: Theme.primary
        }
    }

    Rectangle {
        width: parent.width
        height: facts.implicitHeight + 2 * Theme.spacing
        radius: Theme.radius
        color: Theme.field
        Column {
            id: facts
            x: Theme.spacing
            y: Theme.spacing
            width: parent.width - 2 * Theme.spacing
            spacing: Theme.spacingS
            Fact {
                width: facts.width
                glyph: "folder"
                label: L10n.t("tasks.project")
                value: panel.form.projectTitle
            }
            Fact {
                objectName: "overviewDue"
                width: facts.width
                glyph: "calendar"
                label: L10n.t("tasks.due")
                value: panel.form.dueText.length > 0 ? panel.form.dueText : L10n.t("common.none")
                valueColor: panel.overdue ? Theme.negative : Theme.foreground
            }
            Fact {
                objectName: "overviewEstimate"
                visible: panel.form.estimateDuration.length > 0
                width: facts.width
                glyph: "schedule"
                label: L10n.t("tasks.estimate_time")
                value: panel.form.estimateDuration
            }
            Fact {
                visible: panel.trackedSeconds > 0
                width: facts.width
                glyph: "timer"
                label: L10n.t("tasks.tracked_time")
                value: Fmt.duration(panel.trackedSeconds)
            }
        }
    }

    FieldLabel {
        visible: panel.form.note.trim().length > 0
        width: parent.width
        text: L10n.t("tasks.note")
        bottomPadding: 0
    }
    Label {
        visible: panel.form.note.trim().length > 0
        width: parent.width
        text: panel.form.note.trim()
        wrapMode: Text.Wrap
    }

    FieldLabel {
        visible: panel.form.checklist.length > 0
        width: parent.width
        text: L10n.t("tasks.checklist") + Fmt.dot
              + panel.form.checklistProgress
        bottomPadding: 0
    }
    Repeater {
        model: panel.form.checklist
        delegate: RowLayout {
            id: line
            required property var modelData
            width: panel.width
            spacing: Theme.spacingS
            AppIcon {
                glyph: line.modelData.done ? "check_circle_filled" : "circle"
                size: Theme.iconS
                color: line.modelData.done ? Theme.positive : Theme.muted
            }
            Label {
                Layout.fillWidth: true
                text: line.modelData.text
                font.strikeout: line.modelData.done
                color: line.modelData.done ? Theme.muted : Theme.foreground
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    FieldLabel {
        visible: panel.form.entryCount > 0
        width: parent.width
        text: L10n.t("tasks.time_sessions", { count: Fmt.faDigitsIfFa(String(panel.form.entryCount)) })
        bottomPadding: 0
    }
    Repeater {
        model: panel.form.recentEntries
        delegate: RowLayout {
            id: entryLine
            required property var modelData
            width: panel.width
            spacing: Theme.spacingS
            Label { text: entryLine.modelData.date; color: Theme.muted; font.pixelSize: Theme.fontSmall }
            Label {
                Layout.fillWidth: true
                text: entryLine.modelData.note.length > 0 ? entryLine.modelData.note : L10n.t("timer.no_note")
                color: entryLine.modelData.note.length > 0 ? Theme.foreground : Theme.muted
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            Label { text: entryLine.modelData.duration; font.bold: true }
        }
    }

    FieldLabel {
        visible: panel.form.attachments.length > 0
        width: parent.width
        text: L10n.t("tasks.attachments")
        bottomPadding: 0
    }
    Repeater {
        model: panel.form.attachments
        delegate: AttachmentTile {
            required property var modelData
            width: panel.width
            attachment: modelData
        }
    }
}
