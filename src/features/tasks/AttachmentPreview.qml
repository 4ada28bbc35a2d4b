// qmllint disable deferred-property-id
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A picture fitted into a dialog, zoomed with the wheel or the buttons and panned by dragging.
// It reads the picture itself (from the service's cache when a tile has just shown it), so it
// holds nothing of the row that opened it.
Dialog {
    id: dialog
    objectName: "attachmentPreview"
    property var attachment: ({})
    signal finished(var result)

    AttachmentFileState {
        id: file
        attachment: dialog.attachment
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: Theme.spacingS
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: (parent ? parent.width : 800) * 0.9
    height: (parent ? parent.height : 600) * 0.85
    onClosed: dialog.finished(undefined)
    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.sheet
        border.width: 1
        border.color: Theme.outline
    }

    header: RowLayout {
        spacing: Theme.spacingXs
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingL
            Layout.topMargin: Theme.spacingS
            text: dialog.attachment.name || ""
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: Theme.fontSubtitle
            font.bold: true
        }
        ToolButton {
            objectName: "previewZoomOut"
            icon.source: Theme.iconUrl("zoom_out")
            Accessible.name: "-"
            onClicked: view.zoomBy(1 / 1.5)
        }
        ToolButton {
            objectName: "previewZoomIn"
            icon.source: Theme.iconUrl("zoom_in")
            Accessible.name: "+"
            onClicked: view.zoomBy(1.5)
        }
        ToolButton {
            objectName: "previewClose"
            Layout.rightMargin: Theme.spacingS
            icon.source: Theme.iconUrl("close")
            Accessible.name: L10n.t("common.close")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("common.close")
            onClicked: dialog.close()
        }
    }

    contentItem: Item {
        clip: true

        BusyIndicator {
            anchors.centerIn: parent
            visible: file.loading
            running: visible
        }
        Label {
            objectName: "previewFailed"
            anchors.centerIn: parent
            visible: file.failed
            text: L10n.t("tasks.attachment_failed")
            color: Theme.muted
        }

        Flickable {
            id: view
            objectName: "previewView"
            anchors.fill: parent
            visible: file.source.length > 0
            property real zoom: 1
            readonly property real fitScale: image.implicitWidth > 0 && image.implicitHeight > 0
                ? Math.min(view.width / image.implicitWidth, view.height / image.implicitHeight, 1) : 1
            contentWidth: Math.max(view.width, image.implicitWidth * view.fitScale * view.zoom)
            contentHeight: Math.max(view.height, image.implicitHeight * view.fitScale * view.zoom)
            boundsBehavior: Flickable.StopAtBounds

            function zoomBy(factor) {
                const next = Math.max(1, Math.min(8, view.zoom * factor))
                const cx = view.contentX + view.width / 2, cy = view.contentY + view.height / 2
                const ratio = next / view.zoom
                view.zoom = next
                view.contentX = Math.max(0, Math.min(view.contentWidth - view.width, cx * ratio - view.width / 2))
                view.contentY = Math.max(0, Math.min(view.contentHeight - view.height, cy * ratio - view.height / 2))
            }

            Image {
                id: image
                objectName: "previewImage"
                source: file.source
                width: image.implicitWidth * view.fitScale * view.zoom
                height: image.implicitHeight * view.fitScale * view.zoom
                x: (view.contentWidth - image.width) / 2
                y: (view.contentHeight - image.height) / 2
                fillMode: Image.PreserveAspectFit
                smooth: true
            }

            WheelHandler {
                acceptedModifiers: Qt.NoModifier | Qt.ControlModifier
                onWheel: (event) => view.zoomBy(event.angleDelta.y > 0 ? 1.2 : 1 / 1.2)
            }
        }
    }
}
