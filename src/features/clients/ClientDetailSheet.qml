pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One client at a glance: phone (with the two messenger chips), e-mail, notes, the account and
// the projects. Read once when opened. Result: { action: "edit" | "delete" } or
// { action: "project", uuid }; the screen acts once the sheet has closed.
AppSheet {
    id: sheet
    objectName: "clientDetailSheet"
    property string clientUuid

    title: detail.name.length > 0 ? detail.name : "?"
    scrollable: true

    ClientDetail {
        id: detail
        clientUuid: sheet.clientUuid
    }

    headerActions: [
        ToolButton {
            objectName: "clientDetailEdit"
            icon.source: Theme.iconUrl("edit")
            Accessible.name: L10n.t("common.edit")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: Accessible.name
            onClicked: sheet.finish({ action: "edit" })
        },
        ToolButton {
            objectName: "clientDetailDelete"
            icon.source: Theme.iconUrl("delete")
            Accessible.name: L10n.t("common.delete")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: Accessible.name
            onClicked: sheet.finish({ action: "delete" })
        }
    ]

    component ContactRow: ItemDelegate {
        id: contact
        property string glyph
        property string value
        width: parent ? parent.width : 0
        leftPadding: Theme.spacingS
        rightPadding: Theme.spacingS
        Accessible.name: contact.value
        background: Rectangle {
            radius: Theme.radius
            color: contact.down ? Theme.pressTint : contact.hovered ? Theme.hoverTint : "transparent"
        }
        contentItem: RowLayout {
            spacing: Theme.spacing
            AppIcon {
                glyph: contact.glyph
                size: Theme.iconM
                color: Theme.primary
            }
            Label {
                Layout.fillWidth: true
                // A left-to-right mark first: a number such as "+98 …" keeps its sign in front.
                text: "\u200E" + contact.value
                font.pixelSize: Theme.fontBodyLarge
                // Numbers and addresses read left to right in every language; the text keeps
                // to the start edge of the row.
                textFormat: Text.PlainText
                LayoutMirroring.enabled: false
                horizontalAlignment: L10n.rtl ? Text.AlignRight : Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    component ChatChip: AbstractButton {
        id: chip
        property string glyph
        property color tone
        leftPadding: Theme.spacing
        rightPadding: Theme.spacing
        topPadding: Theme.spacingS - 2
        bottomPadding: Theme.spacingS - 2
        font.pixelSize: Theme.fontLabel
        font.bold: true
        Accessible.name: chip.text
        contentItem: RowLayout {
            spacing: Theme.spacingXs + 2
            AppIcon {
                glyph: chip.glyph
                size: Theme.iconS
                color: chip.tone
            }
            Label {
                text: chip.text
                font: chip.font
                color: chip.tone
            }
        }
        background: Rectangle {
            radius: height / 2
            color: Theme.tint(chip.tone, chip.pressed ? 0.24 : chip.hovered ? 0.18 : 0.12)
            border.width: chip.visualFocus ? 1.5 : 0
            border.color: chip.tone
        }
    }

    ContactRow {
        id: phoneRow
        objectName: "clientPhoneRow"
        visible: detail.phone.length > 0
        glyph: "phone"
        value: detail.phone
        onClicked: detail.callPhone(phoneRow)
    }
    Flow {
        objectName: "clientChats"
        width: parent.width
        visible: detail.canMessage
        spacing: Theme.spacingS
        topPadding: Theme.spacingXs
        bottomPadding: Theme.spacingS
        leftPadding: Theme.spacingS
        rightPadding: Theme.spacingS
        ChatChip {
            id: whatsappChip
            objectName: "clientWhatsapp"
            text: L10n.t("clients.send_whatsapp")
            glyph: "chat"
            tone: Theme.green
            onClicked: detail.openWhatsapp(whatsappChip)
        }
        ChatChip {
            id: telegramChip
            objectName: "clientTelegram"
            text: L10n.t("clients.send_telegram")
            glyph: "send"
            tone: Theme.blue
            onClicked: detail.openTelegram(telegramChip)
        }
    }
    ContactRow {
        id: emailRow
        objectName: "clientEmailRow"
        visible: detail.email.length > 0
        glyph: "mail"
        value: detail.email
        onClicked: detail.sendEmail(emailRow)
    }

    // User text: it follows its own direction.
    Label {
        objectName: "clientNotesBox"
        visible: detail.notes.length > 0
        width: parent.width
        padding: Theme.spacing
        text: detail.notes
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.foreground
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.lines(font.pixelSize, Theme.bodyLine)
        background: Rectangle {
            radius: Theme.radius
            color: Theme.field
        }
    }

    ColumnLayout {
        objectName: "clientAccount"
        visible: detail.hasAccount
        width: parent.width
        spacing: Theme.spacingS
        Item { implicitHeight: Theme.spacingS }
        SectionHeader {
            Layout.fillWidth: true
            title: L10n.t("clients.account_section")
        }
        // The icon sits in the label's start padding, so the two cannot drift apart.
        Label {
            id: balanceLine
            readonly property real iconRoom: Theme.iconM + Theme.spacingS
            objectName: "clientBalance"
            Layout.fillWidth: true
            leftPadding: L10n.rtl ? 0 : balanceLine.iconRoom
            rightPadding: L10n.rtl ? balanceLine.iconRoom : 0
            text: detail.balanceText
            font.bold: true
            font.pixelSize: Theme.fontBodyLarge
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            AppIcon {
                objectName: detail.settled ? "clientSettledIcon" : "clientOwingIcon"
                // Placed by hand on the start side: x is never mirrored.
                x: L10n.rtl ? balanceLine.width - width : 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: detail.settled ? "check_circle" : "wallet"
                size: Theme.iconM
                color: detail.settled ? Theme.success : Theme.error
            }
        }
        Label {
            objectName: "clientAccountLine"
            Layout.fillWidth: true
            text: detail.accountText
            font.pixelSize: Theme.fontLabel
            color: Theme.muted
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        Button {
            id: statementButton
            objectName: "clientStatement"
            text: L10n.t("clients.statement")
            icon.source: Theme.iconUrl("pdf")
            font.capitalization: Font.MixedCase
            flat: false
            onClicked: detail.exportStatement(statementButton)
        }
    }

    ColumnLayout {
        objectName: "clientProjects"
        visible: detail.projects.length > 0
        width: parent.width
        spacing: Theme.spacingXs
        Item { implicitHeight: Theme.spacingS }
        SectionHeader {
            Layout.fillWidth: true
            title: L10n.t("projects.title")
        }
        Repeater {
            model: detail.projects
            delegate: ItemDelegate {
                id: projectRow
                required property var modelData
                objectName: "clientProject-" + projectRow.modelData.uuid
                Layout.fillWidth: true
                leftPadding: Theme.spacingS
                rightPadding: Theme.spacingS
                Accessible.name: projectRow.modelData.title
                onClicked: sheet.finish({ action: "project", uuid: projectRow.modelData.uuid })
                background: Rectangle {
                    radius: Theme.radius
                    color: projectRow.down ? Theme.pressTint : projectRow.hovered ? Theme.hoverTint : "transparent"
                }
                contentItem: RowLayout {
                    spacing: Theme.spacing
                    AppIcon {
                        glyph: "folder"
                        size: Theme.iconM
                        color: Theme.muted
                    }
                    Label {
                        Layout.fillWidth: true
                        text: projectRow.modelData.title
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
