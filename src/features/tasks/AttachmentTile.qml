import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One attached file: a thumbnail or type icon, the name and size, save and (when given)
// remove. A picture opens its preview; any other file is saved.
ItemDelegate {
    id: tile
    objectName: "attachment-" + attachment.uuid
    property var attachment: ({})
    property bool removable: false
    property string subtitle
    signal removeRequested()

    readonly property alias file: file
    width: parent ? parent.width : implicitWidth
    implicitHeight: 64
    leftPadding: Theme.spacingS
    rightPadding: Theme.spacingXs
    background: Rectangle {
        radius: Theme.radius
        color: tile.down ? Theme.pressTint : tile.hovered ? Theme.hoverTint : Theme.field
    }

    AttachmentFileState {
        id: file
        attachment: tile.attachment
        onSavedToDevice: Sheets.showSnack(tile, L10n.t("tasks.attachment_saved"))
        onSaveFailed: (message) => Sheets.showSnack(tile, message)
    }

    // Built by the Sheets singleton, not by this row: the preview may outlive the row.
    function openPreview() {
        Sheets.showAppSheet(tile, Sheets.component(Qt.resolvedUrl("AttachmentPreview.qml")),
                            { attachment: tile.attachment })
    }

    onClicked: file.isImage ? openPreview() : file.save()

    contentItem: RowLayout {
        spacing: Theme.spacing

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: Theme.radiusInner
            clip: true
            color: file.isImage ? Theme.tint(Theme.foreground, 0.06) : Theme.tint(Theme.primary, 0.08)
            Image {
                objectName: "attachmentThumb"
                anchors.fill: parent
                visible: file.isImage && file.source.length > 0
                source: file.source
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: 88
                sourceSize.height: 88
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 22
                height: 22
                visible: file.isImage && file.loading
                running: visible
            }
            AppIcon {
                objectName: "attachmentIcon"
                anchors.centerIn: parent
                visible: !file.isImage || file.failed
                glyph: file.isImage ? "broken_image" : TaskAttachments.icon(tile.attachment.mime || "")
                size: Theme.iconM
                color: file.isImage ? Theme.muted : Theme.primary
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.attachment.name || ""
                elide: Text.ElideMiddle
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: Theme.fontBody
            }
            Label {
                Layout.fillWidth: true
                text: TaskAttachments.sizeText(tile.attachment.size || 0)
                color: Theme.muted
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: Theme.fontSmall
            }
            RowLayout {
                visible: tile.subtitle.length > 0
                Layout.fillWidth: true
                spacing: Theme.spacingXs
                AppIcon { glyph: "checklist"; size: Theme.iconXs; color: Theme.muted }
                Label {
                    Layout.fillWidth: true
                    text: tile.subtitle
                    color: Theme.muted
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: Theme.fontSmall
                }
            }
        }

        Item {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            ToolButton {
                objectName: "attachmentSave"
                anchors.fill: parent
                visible: !file.saving
                icon.source: Theme.iconUrl("download")
                Accessible.name: L10n.t("tasks.attachment_save")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("tasks.attachment_save")
                onClicked: file.save()
            }
            BusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: file.saving
                running: visible
            }
        }
        ToolButton {
            objectName: "attachmentRemove"
            visible: tile.removable
            icon.source: Theme.iconUrl("delete")
            Accessible.name: L10n.t("common.delete")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("common.delete")
            onClicked: tile.removeRequested()
        }
    }
}
