import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// Shown alone when the store cannot be opened; its texts are literal, not translations.
ApplicationWindow {
    id: window
    objectName: "startupError"
    width: 720
    height: 520
    visible: true
    title: "Zelvant"
    Material.primary: "#D90429"
    Material.accent: "#D90429"

    property string errorText: ""
    signal retry()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 16

        Item { Layout.fillHeight: true }

        Text {
            Layout.alignment: Qt.AlignHCenter
            objectName: "storageIcon"
            text: "\u26C1"
            font.pixelSize: 48
            color: Material.foreground
        }
        // One text per line, so each line keeps its own direction.
        Column {
            Layout.fillWidth: true
            spacing: 0
            Repeater {
                model: ["راهاندازی حافظهی برنامه ناموفق بود.", "The app storage could not be opened."]
                Text {
                    required property string modelData
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    lineHeight: 1.8
                    color: Material.foreground
                    text: modelData
                }
            }
        }
        Text {
            objectName: "errorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            font.pixelSize: 12
            color: "grey"
            text: window.errorText
        }
        FilledButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            text: "تلاش مجدد · Retry"
            onClicked: window.retry()
        }

        Item { Layout.fillHeight: true }
    }
}
