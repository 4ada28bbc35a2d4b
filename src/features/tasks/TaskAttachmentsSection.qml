pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A task's files in its form: one tile each with removal, and the add button. It never writes
// the task; every change goes out as the whole new list through `changed(list)`.
Column {
    id: section
    objectName: "taskAttachments"
    property string ownerUuid
    property var attachments: []
    signal changed(var list)
    spacing: Theme.spacingS

    AttachmentUpload {
        id: upload
        ownerUuid: section.ownerUuid
        onUploaded: (attachment) => section.changed(section.attachments.concat([attachment]))
        onFailed: (message) => Sheets.showSnack(section, message)
    }

    function remove(uuid) {
        Sheets.confirmDelete(section, "", function(ok) {
            if (!ok || !section) return
            section.changed(section.attachments.filter(a => a.uuid !== uuid))
        })
    }

    FieldLabel {
        width: parent.width
        text: L10n.t("tasks.attachments")
        bottomPadding: 0
    }

    Repeater {
        model: section.attachments
        delegate: AttachmentTile {
            required property var modelData
            width: section.width
            attachment: modelData
            removable: true
            onRemoveRequested: section.remove(modelData.uuid)
        }
    }

    Button {
        objectName: "attachmentAdd"
        width: parent.width
        flat: false
        font.capitalization: Font.MixedCase
        enabled: !upload.uploading
        text: upload.uploading ? L10n.t("tasks.attachment_uploading") : L10n.t("tasks.add_file")
        icon.source: upload.uploading ? "" : Theme.iconUrl("attach")
        onClicked: upload.start()
        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing
            width: 20
            height: 20
            visible: upload.uploading
            running: visible
        }
    }

    Label {
        width: parent.width
        text: L10n.t("tasks.attachment_hint", { mb: Fmt.faDigitsIfFa("10") })
        color: Theme.muted
        font.pixelSize: Theme.fontSmall
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }
}
