pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The invoices able to take a surplus, smallest remaining first; a tap closes the sheet with the
// picked invoice's uuid.
AppSheet {
    id: sheet
    objectName: "surplusTransferSheet"
    required property InvoiceActions actions
    required property string sourceUuid
    readonly property var targets: sheet.actions.transferTargets(sheet.sourceUuid)

    title: L10n.t("finance.transfer_title")
    scrollable: true

    Rectangle {
        width: parent.width
        implicitHeight: head.implicitHeight + 2 * Theme.spacingM
        radius: Theme.radiusCard
        color: Theme.tint(Theme.amber, 0.10)
        RowLayout {
            id: head
            anchors.fill: parent
            anchors.margins: Theme.spacingM
            spacing: Theme.spacing
            AppIcon { glyph: "split"; color: Theme.amber; size: Theme.icon }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: L10n.t("finance.transfer_surplus_on", { invoice: sheet.actions.numberOf(sheet.sourceUuid) })
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "transferSurplus"
                    Layout.fillWidth: true
                    text: sheet.actions.surplusText(sheet.sourceUuid)
                    font.pixelSize: Theme.fontHeadline
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
    Item { width: parent.width; height: Theme.spacingS }
    Label {
        width: parent.width
        visible: sheet.targets.length > 0
        text: L10n.t("finance.transfer_pick")
        font.bold: true
        horizontalAlignment: Text.AlignLeft
        bottomPadding: Theme.spacingS
    }
    Label {
        objectName: "transferNoTargets"
        width: parent.width
        visible: sheet.targets.length === 0
        text: L10n.t("finance.transfer_no_targets")
        color: Theme.muted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        topPadding: Theme.spacingL
        bottomPadding: Theme.spacingL
    }
    Column {
        width: parent.width
        spacing: Theme.spacingS
        Repeater {
            model: sheet.targets
            delegate: ItemDelegate {
                id: card
                required property var modelData
                objectName: "transferTarget-" + card.modelData.uuid
                width: parent ? parent.width : 0
                padding: Theme.spacing
                onClicked: sheet.finish(card.modelData.uuid)
                background: Rectangle {
                    radius: Theme.radiusCard
                    color: card.down ? Theme.pressedSurface : Theme.surface
                    border.width: 1
                    border.color: Theme.outline
                }
                contentItem: RowLayout {
                    spacing: Theme.spacing
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: card.modelData.number
                            font.bold: true
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            Layout.fillWidth: true
                            text: card.modelData.subtitle
                            color: Theme.muted
                            font.pixelSize: Theme.fontSmall
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    ColumnLayout {
                        spacing: 2
                        Label {
                            Layout.alignment: Qt.AlignRight
                            text: L10n.t("finance.remaining")
                            color: Theme.muted
                            font.pixelSize: Theme.fontCaption
                        }
                        Label {
                            Layout.alignment: Qt.AlignRight
                            text: card.modelData.remainingText
                            color: Theme.amber
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
}
