pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// New or edited note. The texts live in the fields and go with the sheet a second after it
// closes; the rule of saving is NoteForm's. Result: true once saved.
AppSheet {
    id: sheet
    objectName: "noteFormSheet"
    property string noteUuid
    readonly property alias form: form

    title: form.isNew ? L10n.t("notes.new") : L10n.t("notes.edit")
    scrollable: true
    onOpened: if (form.isNew) titleField.forceActiveFocus()

    headerActions: [
        ToolButton {
            objectName: "notePin"
            checkable: true
            checked: form.pinned
            onToggled: form.pinned = checked
            icon.source: form.pinned ? "qrc:/icons/pin_filled.svg" : "qrc:/icons/pin.svg"
            icon.color: form.pinned ? Theme.primary : Theme.foreground
            Accessible.name: L10n.t("notes.pin")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("notes.pin")
        }
    ]

    NoteForm {
        id: form
        uuid: sheet.noteUuid
    }

    FieldLabel {
        width: parent.width
        text: L10n.t("notes.note_title")
        bottomPadding: 0
    }
    TextField {
        id: titleField
        objectName: "noteTitleField"
        width: parent.width
        text: form.initialTitle
        selectByMouse: true
    }

    FieldLabel {
        width: parent.width
        text: L10n.t("tasks.project")
    }
    SearchablePicker {
        objectName: "noteProject"
        width: parent.width
        title: L10n.t("tasks.project")
        options: form.projectOptions
        selected: form.projectUuid
        onPicked: (value) => form.projectUuid = value
    }

    ScrollView {
        id: bodyScroll
        width: parent.width
        // Four lines at least, twelve at most; longer texts scroll inside.
        readonly property real lineHeight: bodyMetrics.lineSpacing
        readonly property real chrome: bodyField.topPadding + bodyField.bottomPadding
        height: Math.max(4 * lineHeight + chrome, Math.min(bodyField.implicitHeight, 12 * lineHeight + chrome))

        TextArea {
            id: bodyField
            objectName: "noteBodyField"
            text: form.initialBody
            placeholderText: L10n.t("notes.body")
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            // Empty, the caret stands at the start edge; written, each paragraph follows its
            // own direction.
            horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
            onTextChanged: if (length > form.maxBodyLength) remove(form.maxBodyLength, length)
        }
        FontMetrics {
            id: bodyMetrics
            font: bodyField.font
        }
    }

    FilledButton {
        objectName: "noteSave"
        width: parent.width
        text: L10n.t("common.save")
        onClicked: {
            const problem = form.save(titleField.text, bodyField.text)
            if (problem.length > 0) Sheets.showSnack(titleField, L10n.t(problem))
            else sheet.finish(true)
        }
    }
}
