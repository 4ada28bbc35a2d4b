pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new or edited task in three tabs (task, time, extras) with a read-only overview. The fields
// bind to TaskForm, which holds the rules of saving; once the sheet has closed the form deletes
// the files the edit leaves behind. Result: the saved task's uuid.
AppSheet {
    id: sheet
    objectName: "taskFormSheet"
    property string taskUuid
    property var presetDueAt: null
    property string presetProjectUuid
    // The task sheets that opened this one (the manual time sheet opens through them).
    property var sheets
    property int tab: 0
    property bool tabChangedByUser: false
    property bool overview: false
    readonly property alias form: form
    readonly property bool timerOnTask: TimerState.active && TimerState.taskUuid === form.taskUuid
    readonly property real trackedSeconds: form.entrySeconds + (timerOnTask ? TimerState.elapsed : 0)

    title: form.isNew ? L10n.t("tasks.new") : (overview ? L10n.t("tasks.overview") : L10n.t("tasks.edit"))
    // Only a very low window needs the sheet itself to scroll; the body scrolls on its own.
    scrollable: true
    onOpened: if (form.isNew && !tabChangedByUser) titleField.forceActiveFocus()
    onTabChanged: body.contentY = 0
    onOverviewChanged: body.contentY = 0
    onFinished: form.cleanUp()

    function chooseTab(index) {
        tab = index
        tabChangedByUser = true
    }

    headerActions: [
        ToolButton {
            objectName: "taskOverviewToggle"
            visible: !form.isNew
            icon.source: sheet.overview ? Theme.iconUrl("edit") : Theme.iconUrl("visibility")
            Accessible.name: sheet.overview ? L10n.t("tasks.overview_exit") : L10n.t("tasks.overview")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: Accessible.name
            onClicked: sheet.overview = !sheet.overview
        }
    ]

    TaskForm {
        id: form
        presetDueAt: sheet.presetDueAt
        presetProjectUuid: sheet.presetProjectUuid
        uuid: sheet.taskUuid
        onSaved: (uuid) => sheet.finish(uuid)
        onErrorChanged: {
            if (error.length === 0) return
            if (error === "validation.title_required") {
                sheet.overview = false
                sheet.tab = 0
                // The field at fault takes the keys, so the next typing lands in it.
                titleField.forceActiveFocus()
            }
            Sheets.showSnack(sheet.contentItem, L10n.t(error))
            form.clearError()
        }
    }

    SheetTabs {
        objectName: "taskFormTabs"
        visible: !sheet.overview
        width: parent.width
        labels: [L10n.t("tasks.tab_task"), L10n.t("tasks.tab_time"), L10n.t("tasks.tab_extras")]
        currentIndex: sheet.tab
        onSelected: (i) => sheet.chooseTab(i)
    }

    Flickable {
        id: body
        objectName: "taskFormBody"
        width: parent.width
        height: Math.round(sheet.windowHeight * 0.56)
        clip: true
        contentWidth: width
        contentHeight: pages.implicitHeight + Theme.spacing
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: body.contentHeight > body.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Column {
            id: pages
            width: body.width
            spacing: Theme.spacing

            // Overview
            TaskOverviewPanel {
                visible: sheet.overview
                width: parent.width
                form: sheet.form
                trackedSeconds: sheet.trackedSeconds
            }

            // Task
            Column {
                objectName: "taskTabTask"
                visible: !sheet.overview && sheet.tab === 0
                width: parent.width
                spacing: Theme.spacing

                FieldLabel { width: parent.width; text: L10n.t("tasks.name"); bottomPadding: 0 }
                TextField {
                    id: titleField
                    objectName: "taskTitleField"
                    Accessible.name: L10n.t("tasks.name")
                    width: parent.width
                    text: form.title
                    onTextEdited: form.title = text
                    selectByMouse: true
                    LayoutMirroring.enabled: false
                    horizontalAlignment: (length === 0 ? L10n.rtl : Ui.isRightToLeft(text)) ? TextInput.AlignRight : TextInput.AlignLeft
                }

                FieldLabel { width: parent.width; text: L10n.t("tasks.project"); bottomPadding: 0 }
                SearchablePicker {
                    objectName: "taskProject"
                    width: parent.width
                    title: L10n.t("tasks.project")
                    options: form.projectOptions
                    selected: form.projectUuid
                    onPicked: (value) => form.projectUuid = value
                }

                FieldLabel { width: parent.width; text: L10n.t("tasks.priority"); bottomPadding: 0 }
                TaskChoiceChips {
                    width: parent.width
                    namePrefix: "taskPriority_"
                    options: form.priorityOptions
                    current: form.priority
                    onChosen: (value) => form.priority = value
                }

                FieldLabel { width: parent.width; text: L10n.t("tasks.status"); bottomPadding: 0 }
                TaskChoiceChips {
                    width: parent.width
                    namePrefix: "taskStatus_"
                    options: form.statusOptions
                    current: form.status
                    onChosen: (value) => form.status = value
                }

                CopyableFieldLabel {
                    width: parent.width
                    text: L10n.t("tasks.note")
                    copyText: function() { return form.note }
                }
                TextArea {
                    id: noteField
                    objectName: "taskNoteField"
                    Accessible.name: L10n.t("tasks.note")
                    width: parent.width
                    text: form.note
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
                    onTextChanged: {
                        if (length > form.maxNoteLength) remove(form.maxNoteLength, length)
                        else form.note = text
                    }
                }
                Label {
                    objectName: "taskNoteCounter"
                    visible: form.noteCounterVisible
                    width: parent.width
                    text: form.noteCounterText
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignRight
                }
            }

            // Time
            Column {
                objectName: "taskTabTime"
                visible: !sheet.overview && sheet.tab === 1
                width: parent.width
                spacing: Theme.spacing

                FieldLabel { width: parent.width; text: L10n.t("tasks.due"); bottomPadding: 0 }
                RowLayout {
                    width: parent.width
                    Button {
                        objectName: "taskDue"
                        Layout.fillWidth: true
                        flat: true
                        font.capitalization: Font.MixedCase
                        icon.source: Theme.iconUrl("calendar")
                        text: form.dueText.length > 0 ? form.dueText : L10n.t("common.select")
                        onClicked: Sheets.pickDate(sheet.contentItem, form.dueAt, function(date) {
                            if (date !== undefined && sheet) form.dueAt = date
                        })
                    }
                    ToolButton {
                        objectName: "taskDueClear"
                        visible: form.dueAt !== null
                        icon.source: Theme.iconUrl("clear")
                        Accessible.name: L10n.t("common.clear")
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: L10n.t("common.clear")
                        onClicked: form.dueAt = null
                    }
                }

                FieldLabel { width: parent.width; text: L10n.t("tasks.estimate"); bottomPadding: 0 }
                IntField {
                    objectName: "taskEstimate"
                    width: parent.width
                    maxDigits: 6
                    text: form.estimateText
                    onTextChanged: form.estimateText = text
                }

                FieldLabel { width: parent.width; text: L10n.t("tasks.repeat"); bottomPadding: 0 }
                TaskChoiceChips {
                    width: parent.width
                    namePrefix: "taskRepeat_"
                    options: form.repeatOptions
                    current: form.repeat
                    onChosen: (value) => form.repeat = value
                }
                Label {
                    visible: form.repeat !== "none"
                    width: parent.width
                    text: L10n.t("tasks.repeat_hint")
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }

                Rectangle {
                    objectName: "taskTrackedCard"
                    visible: form.trackedCardVisible
                    width: parent.width
                    height: trackedRow.implicitHeight + 2 * Theme.spacing
                    radius: Theme.radius
                    color: Theme.field
                    RowLayout {
                        id: trackedRow
                        x: Theme.spacing
                        y: Theme.spacing
                        width: parent.width - 2 * Theme.spacing
                        spacing: Theme.spacing
                        AppIcon {
                            glyph: !sheet.timerOnTask ? "timer" : (TimerState.paused ? "pause" : "play_filled")
                            size: Theme.icon
                            color: sheet.timerOnTask ? Theme.primary : Theme.muted
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: L10n.t("tasks.tracked_time")
                                font.bold: true
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label {
                                objectName: "taskSessions"
                                Layout.fillWidth: true
                                text: form.entryCount > 0
                                      ? L10n.t("tasks.time_sessions", { count: Fmt.faDigitsIfFa(String(form.entryCount)) })
                                      : L10n.t("tasks.no_time_yet")
                                color: Theme.muted
                                font.pixelSize: Theme.fontSmall
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        Label {
                            objectName: "taskTrackedTotal"
                            visible: sheet.trackedSeconds > 0
                            text: Fmt.duration(sheet.trackedSeconds)
                            font.bold: true
                            color: sheet.timerOnTask ? Theme.primary : Theme.foreground
                        }
                        ToolButton {
                            objectName: "taskManualTime"
                            visible: form.storedProjectUuid.length > 0
                            icon.source: Theme.iconUrl("add")
                            Accessible.name: L10n.t("timer.manual_entry")
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: L10n.t("timer.manual_entry")
                            onClicked: if (sheet.sheets) sheet.sheets.showManualTimeSheet(sheet.contentItem, form.storedProjectUuid, { presetTaskUuid: form.taskUuid })
                        }
                    }
                }

                Repeater {
                    model: form.entriesVisible ? form.entries : []
                    delegate: ItemDelegate {
                        id: entryRow
                        required property var modelData
                        objectName: "taskEntry-" + modelData.uuid
                        width: parent ? parent.width : 0
                        leftPadding: Theme.spacingS
                        rightPadding: Theme.spacingS
                        background: Rectangle {
                            radius: Theme.radius
                            color: entryRow.down ? Theme.pressTint : entryRow.hovered ? Theme.hoverTint : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: Theme.spacingS
                            Label {
                                Layout.fillWidth: true
                                text: entryRow.modelData.note.length > 0 ? entryRow.modelData.note : L10n.t("timer.no_note")
                                color: entryRow.modelData.note.length > 0 ? Theme.foreground : Theme.muted
                                font.italic: entryRow.modelData.note.length === 0
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label { text: entryRow.modelData.shortDate; color: Theme.muted; font.pixelSize: Theme.fontSmall }
                            Label { text: entryRow.modelData.duration; font.bold: true }
                            AppIcon { glyph: "edit"; size: Theme.iconS; color: Theme.muted }
                        }
                        onClicked: if (sheet.sheets) sheet.sheets.showManualTimeSheet(sheet.contentItem, form.storedProjectUuid, { existing: modelData.uuid })
                    }
                }
            }

            // Extras
            Column {
                objectName: "taskTabExtras"
                visible: !sheet.overview && sheet.tab === 2
                width: parent.width
                spacing: Theme.spacing

                CopyableFieldLabel {
                    width: parent.width
                    text: L10n.t("tasks.checklist")
                    copyText: function() { return form.checklistCopyText }
                }
                Repeater {
                    model: form.checklist
                    delegate: RowLayout {
                        id: item
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        spacing: Theme.spacingXs
                        CheckBox {
                            objectName: "checklistTick-" + item.index
                            checked: item.modelData.done
                            onToggled: form.setChecklistItemDone(item.index, checked)
                        }
                        Label {
                            Layout.fillWidth: true
                            text: item.modelData.text
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                        ToolButton {
                            objectName: "checklistRemove-" + item.index
                            icon.source: Theme.iconUrl("close")
                            Accessible.name: L10n.t("common.delete")
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: L10n.t("common.delete")
                            onClicked: form.removeChecklistItem(item.index)
                        }
                    }
                }
                RowLayout {
                    width: parent.width
                    TextField {
                        id: checklistField
                        objectName: "checklistAddField"
                        Layout.fillWidth: true
                        placeholderText: L10n.t("tasks.checklist_add")
                        selectByMouse: true
                        onAccepted: checklistAdd.clicked()
                    }
                    ToolButton {
                        id: checklistAdd
                        objectName: "checklistAdd"
                        icon.source: Theme.iconUrl("add")
                        Accessible.name: L10n.t("common.add")
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: L10n.t("common.add")
                        onClicked: {
                            if (form.addChecklistItem(checklistField.text)) checklistField.clear()
                        }
                    }
                }

                TaskAttachmentsSection {
                    width: parent.width
                    ownerUuid: form.taskUuid
                    attachments: form.attachments
                    onChanged: (list) => form.setAttachments(list)
                }
            }
        }
    }

    FilledButton {
        objectName: "taskSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }
}
