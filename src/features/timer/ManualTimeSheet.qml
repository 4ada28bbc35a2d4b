import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// A time entry by hand, new for a project or an existing one. Result: the saved entry's uuid,
// or "deleted".
AppSheet {
    id: sheet
    objectName: "manualTimeSheet"
    property string projectUuid
    property string entryUuid
    property string presetTaskUuid
    readonly property alias form: form

    title: form.isNew ? L10n.t("timer.manual_entry") : L10n.t("timer.edit_entry")
    scrollable: true

    ManualTimeForm {
        id: form
        projectUuid: sheet.projectUuid
        presetTaskUuid: sheet.presetTaskUuid
        uuid: sheet.entryUuid
        onSaved: (uuid) => {
            const host = SnackHost.capture(sheet.contentItem)
            sheet.finish(uuid)
            if (host) host.show(L10n.t("timer.entry_saved"))
        }
        onErrorChanged: if (error.length > 0) Sheets.showSnack(sheet.contentItem, L10n.t(error))
    }

    FieldLabel {
        width: parent.width
        text: L10n.t("timer.duration_minutes")
        bottomPadding: 0
    }
    IntField {
        id: minutes
        objectName: "manualMinutes"
        width: parent.width
        maxDigits: 5
        text: form.minutesText
        onTextChanged: form.minutesText = text
    }

    FieldLabel {
        visible: form.hasTasks
        width: parent.width
        text: L10n.t("timer.for_task")
        bottomPadding: 0
    }
    SearchablePicker {
        objectName: "manualTask"
        visible: form.hasTasks
        width: parent.width
        title: L10n.t("timer.for_task")
        options: form.taskOptions
        selected: form.taskUuid
        onPicked: (value) => form.taskUuid = value
    }

    FieldLabel {
        width: parent.width
        text: L10n.t("timer.entry_date")
        bottomPadding: 0
    }
    Button {
        objectName: "manualDay"
        width: parent.width
        flat: true
        font.capitalization: Font.MixedCase
        icon.source: Theme.iconUrl("calendar")
        text: form.dayText
        onClicked: Sheets.pickDate(sheet.contentItem, form.day, function(date) {
            if (date === undefined || !sheet) return
            const problem = form.pickDay(date)
            if (problem.length > 0) Sheets.showSnack(sheet.contentItem, L10n.t(problem))
        })
    }

    FieldLabel {
        width: parent.width
        text: L10n.t("timer.note")
        bottomPadding: 0
    }
    TextArea {
        objectName: "manualNote"
        width: parent.width
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        text: form.note
        horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
        onTextChanged: form.note = text
    }

    RowLayout {
        width: parent.width
        Label {
            Layout.fillWidth: true
            text: L10n.t("timer.billable")
            horizontalAlignment: Text.AlignLeft
        }
        Switch {
            objectName: "manualBillable"
            checked: form.billable
            onToggled: form.billable = checked
        }
    }

    FilledButton {
        objectName: "manualSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }

    Button {
        objectName: "manualDelete"
        visible: !form.isNew
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        font.capitalization: Font.MixedCase
        text: L10n.t("common.delete")
        icon.source: Theme.iconUrl("delete")
        icon.color: Theme.warning
        Material.foreground: Theme.warning
        onClicked: Sheets.deleteWithUndo(sheet.contentItem, "", false, () => Records.remove("time_entries", form.uuid), function(deleted) {
            if (deleted && sheet && sheet.opened) sheet.finish("deleted")
        })
    }
}
