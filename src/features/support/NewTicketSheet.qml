pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The new-ticket sheet: subject, category, priority, message and up to three images. Closes
// with the created ticket's number.
AppSheet {
    id: sheet
    objectName: "newTicketSheet"
    title: L10n.t("support.new")
    scrollable: true

    NewTicketForm {
        id: form
        onCreated: (id) => sheet.finish(id)
    }
    readonly property alias form: form

    component Choices: Flow {
        id: choices
        property var options: []
        property string value
        signal chosen(string value)
        width: parent ? parent.width : 0
        spacing: Theme.spacingS
        Repeater {
            model: choices.options
            delegate: StatusChip {
                id: chip
                required property var modelData
                readonly property bool selected: choices.value === modelData.value
                objectName: "choice-" + modelData.value
                tappable: true
                topPadding: 7
                bottomPadding: 7
                leftPadding: 14
                rightPadding: 14
                text: modelData.label
                color: selected ? Theme.primary : Theme.muted
                Accessible.checked: selected
                onTap: choices.chosen(chip.modelData.value)
            }
        }
    }

    FieldLabel { width: parent.width; text: L10n.t("support.subject") }
    TextField {
        objectName: "ticketSubject"
        width: parent.width
        placeholderText: L10n.t("support.subject_hint")
        maximumLength: form.maxSubject
        text: form.subject
        onTextEdited: form.subject = text
        // Written text follows its own direction; an empty field keeps the caret at the start edge.
        horizontalAlignment: text.length > 0 && Ui.isRightToLeft(text) !== L10n.rtl ? Text.AlignRight : Text.AlignLeft
    }
    FieldLabel { width: parent.width; text: L10n.t("support.category"); topPadding: Theme.spacingS }
    Choices {
        objectName: "ticketCategory"
        options: form.categories
        value: form.category
        onChosen: (v) => form.category = v
    }
    FieldLabel { width: parent.width; text: L10n.t("support.priority"); topPadding: Theme.spacingS }
    Choices {
        objectName: "ticketPriority"
        options: form.priorities
        value: form.priority
        onChosen: (v) => form.priority = v
    }
    FieldLabel { width: parent.width; text: L10n.t("support.message"); topPadding: Theme.spacingS }
    ScrollView {
        id: messageBox
        width: parent.width
        // Four lines at least, eight at most; longer text scrolls inside.
        readonly property real lineHeight: Math.ceil(message.font.pixelSize * 1.5)
        readonly property real chrome: message.topPadding + message.bottomPadding
        height: Math.max(4 * lineHeight + chrome, Math.min(8 * lineHeight + chrome, message.implicitHeight))
        TextArea {
            id: message
            objectName: "ticketMessage"
            placeholderText: L10n.t("support.message_hint")
            wrapMode: TextEdit.Wrap
            horizontalAlignment: text.length > 0 && Ui.isRightToLeft(text) !== L10n.rtl ? Text.AlignRight : Text.AlignLeft
            text: form.message
            onTextChanged: {
                if (length > form.maxBody) remove(form.maxBody, length)
                if (form.message !== text) form.message = text
            }
        }
    }
    Item { width: 1; height: Theme.spacingS }
    ImageStrip { width: parent.width; images: form.images }
    Button {
        objectName: "ticketAttach"
        flat: true
        enabled: form.images.canAdd && !form.images.picking && !form.busy
        text: L10n.t("support.attach_image")
        icon.source: Theme.iconUrl("image")
        font.capitalization: Font.MixedCase
        onClicked: form.images.pick(sheet.contentItem)
    }
    FilledButton {
        objectName: "ticketSubmit"
        width: parent.width
        enabled: !form.busy
        text: L10n.t("support.submit")
        icon.source: form.busy ? "" : Theme.iconUrl("send")
        onClicked: form.submit(sheet.contentItem)
        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingM
            width: 22
            height: 22
            visible: form.busy
            running: visible
        }
    }
}
