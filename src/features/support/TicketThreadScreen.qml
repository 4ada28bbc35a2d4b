pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One ticket's conversation with support: the messages oldest first, a status bar above them and
// the composer below. Replying to a closed ticket opens it again. A page for the root navigator
// (Route.SupportThread, with `ticketId`).
ScreenPage {
    id: page
    objectName: "ticketThreadScreen"
    namePrefix: "thread"
    searchable: false
    canAdd: false
    listSpacing: Theme.spacingXs

    property int ticketId: 0

    TicketThreadModel {
        id: thread
        ticketId: page.ticketId
        onLoadFinished: page.list.positionViewAtEnd()
        onSent: composer.clear()
        onAttachmentReady: (attachmentId, name, source) => page.showImage(attachmentId, name, source)
    }
    readonly property alias thread: thread
    title: thread.subject
    model: thread.loaded ? thread : null

    Component.onCompleted: thread.load()

    actions: [
        ToolButton {
            objectName: "threadCloseTicket"
            visible: thread.loaded && !thread.closed
            enabled: !thread.sending
            Accessible.name: L10n.t("support.close_ticket")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("support.close_ticket")
            icon.source: Theme.iconUrl("check")
            onClicked: Sheets.confirm(page, L10n.t("support.close_confirm"), L10n.t("support.close_ticket"), false,
                                      function(ok) { if (ok && page) thread.closeTicket(page) })
        }
    ]

    function showImage(attachmentId, name, source) {
        return Sheets.showAppSheet(page, imageSheet, { attachmentId: attachmentId, name: name, source: source })
    }

    Component {
        id: imageSheet
        AppSheet {
            id: sheet
            objectName: "ticketImageSheet"
            property int attachmentId
            property string name
            property string source
            title: name
            Item {
                width: parent.width
                height: Math.min(sheet.maxBodyHeight - 80, 480)
                Image {
                    id: picture
                    objectName: "ticketImage"
                    anchors.fill: parent
                    source: sheet.source
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                }
                AppIcon {
                    objectName: "ticketImageBroken"
                    anchors.centerIn: parent
                    visible: picture.status === Image.Error
                    glyph: "broken_image"
                    size: Theme.iconXl
                    color: Theme.muted
                }
            }
            FilledButton {
                objectName: "ticketImageSave"
                width: parent.width
                text: L10n.t("support.save_image")
                icon.source: Theme.iconUrl("download")
                onClicked: thread.saveAttachment(sheet.attachmentId, sheet.name)
            }
        }
    }

    Binding {
        target: page.list
        property: "topMargin"
        value: statusBar.visible ? statusBar.height + Theme.spacingS : 0
    }

    // Across the top: closed with a lock, otherwise the status and the priority.
    Rectangle {
        id: statusBar
        objectName: "threadStatus"
        visible: thread.loaded
        width: parent.width
        height: statusRow.implicitHeight + 2 * Theme.spacingS
        color: Theme.tint(Theme.tone(thread.statusTone), 0.10)
        RowLayout {
            id: statusRow
            anchors.fill: parent
            anchors.leftMargin: Theme.pageMargin
            anchors.rightMargin: Theme.pageMargin
            spacing: Theme.spacingS
            AppIcon {
                glyph: thread.closed ? "lock" : "chat"
                size: Theme.iconM
                color: Theme.tone(thread.statusTone)
            }
            Label {
                objectName: "threadStatusText"
                Layout.fillWidth: true
                text: thread.statusLine
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
        }
    }

    BusyIndicator {
        objectName: "threadLoading"
        anchors.centerIn: parent
        visible: thread.loading
        running: visible
    }

    EmptyState {
        objectName: "threadFailed"
        anchors.fill: parent
        visible: thread.failed
        icon: "cloud_off"
        title: L10n.t("support.load_failed")
        subtitle: L10n.t("support.load_failed_sub")
        actionLabel: L10n.t("common.retry")
        actionIcon: "refresh"
        onAction: thread.load()
    }

    delegate: MessageBubble {
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        onAttachmentTapped: (attachmentId, name) => thread.openAttachment(page, attachmentId, name)
    }

    footer: Pane {
        id: composer
        objectName: "threadComposer"
        visible: thread.loaded
        padding: Theme.spacingS
        leftPadding: Theme.pageMargin
        rightPadding: Theme.pageMargin
        function clear() { field.clear() }
        background: Rectangle {
            color: Theme.sheet
            Rectangle { width: parent.width; height: 1; color: Theme.outline }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacingS
            Label {
                objectName: "threadReopens"
                Layout.fillWidth: true
                visible: thread.closed
                text: L10n.t("support.reply_reopens")
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            ImageStrip { Layout.fillWidth: true; images: thread.images }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                ToolButton {
                    objectName: "threadAttach"
                    Layout.alignment: Qt.AlignBottom
                    enabled: thread.images.canAdd && !thread.images.picking && !thread.sending
                    Accessible.name: L10n.t("support.attach_image")
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: L10n.t("support.attach_image")
                    icon.source: Theme.iconUrl("image")
                    onClicked: thread.images.pick(page)
                }
                Rectangle {
                    Layout.fillWidth: true
                    // One to five lines, then the field scrolls.
                    readonly property real lineHeight: Math.ceil(field.font.pixelSize * 1.5)
                    Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, 40), 5 * lineHeight + 16)
                    radius: 20
                    color: Theme.field
                    ScrollView {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spacingS
                        anchors.rightMargin: Theme.spacingS
                        TextArea {
                            id: field
                            objectName: "threadField"
                            placeholderText: L10n.t("support.composer_hint")
                            wrapMode: TextEdit.Wrap
                            background: null
                            topPadding: 10
                            bottomPadding: 10
                            horizontalAlignment: text.length > 0 && Ui.isRightToLeft(text) !== L10n.rtl
                                                 ? Text.AlignRight : Text.AlignLeft
                            onTextChanged: if (length > 5000) remove(5000, length)
                        }
                    }
                }
                RoundButton {
                    objectName: "threadSend"
                    Layout.alignment: Qt.AlignBottom
                    highlighted: true
                    enabled: !thread.sending
                    Accessible.name: L10n.t("support.send")
                    icon.source: thread.sending ? "" : Theme.iconUrl("send")
                    icon.color: Theme.primaryText
                    onClicked: thread.send(page, field.text)
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: thread.sending
                        running: visible
                    }
                }
            }
        }
    }
}
