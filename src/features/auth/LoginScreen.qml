import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// Placeholder until the sign-in flows land.
Page {
    objectName: "loginScreen"
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/images/logo.png"
            sourceSize.width: 96
            sourceSize.height: 96
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: L10n.t("auth.welcome_title")
            font.pixelSize: 24
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: L10n.t("auth.welcome_sub")
            lineHeight: AppRoot.bodyLineHeight
            opacity: 0.7
        }
    }
}
