import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The server storage the account's attachments use: loading, failed, or the usage with a bar
// that turns to the error colour once the account nears its limit.
Rectangle {
    id: card
    objectName: "storageCard"
    required property StorageUsage usage

    width: parent ? parent.width : 0
    implicitHeight: body.implicitHeight + 2 * Theme.spacingM
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: Theme.spacingM
        spacing: Theme.spacingS

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing
            AppIcon {
                glyph: "cloud"
                size: Theme.icon
                color: Theme.primary
            }
            Label {
                Layout.fillWidth: true
                text: L10n.t("settings.storage")
                horizontalAlignment: Text.AlignLeft
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "storageRefresh"
                enabled: !card.usage.loading
                Accessible.name: L10n.t("common.retry")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("common.retry")
                onClicked: card.usage.refresh()
                contentItem: Item {
                    implicitWidth: Theme.icon
                    implicitHeight: Theme.icon
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: "refresh"
                        size: Theme.iconM
                        color: Theme.muted
                    }
                }
            }
        }

        ProgressBar {
            objectName: "storageLoading"
            Layout.fillWidth: true
            visible: card.usage.loading
            indeterminate: true
        }

        Label {
            objectName: "storageFailed"
            Layout.fillWidth: true
            visible: card.usage.failed
            text: L10n.t("common.error_network")
            color: Theme.error
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "storageUsed"
            Layout.fillWidth: true
            visible: card.usage.ready
            text: card.usage.usedText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }

        // Drawn by hand: the bar is 8 high and its colour carries the warning.
        Rectangle {
            objectName: "storageBar"
            readonly property color fill: card.usage.nearlyFull ? Theme.error : Theme.primary
            Layout.fillWidth: true
            visible: card.usage.ready && !card.usage.unlimited
            implicitHeight: 8
            radius: 4
            color: Theme.field
            Rectangle {
                objectName: "storageBarFill"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: parent.width * card.usage.ratio
                radius: 4
                color: parent.fill
            }
        }

        Label {
            objectName: "storageHint"
            Layout.fillWidth: true
            visible: card.usage.ready
            text: card.usage.hint
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSmall
            color: Theme.muted
        }
    }
}
