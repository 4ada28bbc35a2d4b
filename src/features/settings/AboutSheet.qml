import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// Who makes the program, and how to write to them.
AppSheet {
    id: sheet
    objectName: "aboutSheet"
    title: L10n.t("settings.about_developer")
    readonly property string contactAddress: "hello@zelvant.app"

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingS

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 72
            radius: Theme.radiusCard
            color: Theme.primaryTint
            Label {
                anchors.centerIn: parent
                text: "Z"
                color: Theme.primary
                font.pixelSize: Theme.fontCode
                font.bold: true
            }
        }
        Label {
            objectName: "aboutName"
            Layout.fillWidth: true
            text: L10n.t("settings.developer_name")
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.fontTitle
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: L10n.t("settings.developer_role")
            horizontalAlignment: Text.AlignHCenter
            color: Theme.muted
            wrapMode: Text.Wrap
        }
        SettingsCard {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingS
            SettingsRow {
                objectName: "aboutContact"
                divider: false
                glyph: "mail"
                title: L10n.t("settings.developer_contact")
                subtitle: sheet.contactAddress
                onActivated: Qt.openUrlExternally("mailto:" + sheet.contactAddress)
            }
        }
    }
}
