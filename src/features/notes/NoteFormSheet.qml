pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// New or edited note. The fields bind to NoteForm, which holds the rule of saving; the sheet
// goes a second after it closes. Result: true once saved.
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
            icon.source: form.pinned ? Theme.iconUrl("pin_filled") : Theme.iconUrl("pin")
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
        onSaved: sheet.finish(true)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(titleField, L10n.t(error))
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
        text: form.title
        onTextEdited: form.title = text
        selectByMouse: true
        // Empty, the caret stands at the interface's start edge; written, the title follows its
        // own direction. Absolute alignments, so the sheet's mirroring does not turn them again.
        LayoutMirroring.enabled: false
        horizontalAlignment: (length === 0 ? L10n.rtl : Ui.isRightToLeft(text)) ? TextInput.AlignRight : TextInput.AlignLeft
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
            text: form.body
            placeholderText: L10n.t("notes.body")
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            // Empty, the caret stands at the start edge; written, each paragraph follows its
            // own direction.
            horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
            onTextChanged: {
                if (length > form.maxBodyLength) remove(form.maxBodyLength, length)
                else form.body = text
            }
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
        enabled: !form.busy
        onClicked: form.save()
    }
}
