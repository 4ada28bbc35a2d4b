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
    Material.primary: Theme.brand
    Material.accent: Theme.brand

    property string errorText: ""
    // The start-up that showed the window; retry() runs it again.
    property var startup: null
    signal retry()
    onRetry: if (startup) startup.retry()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingXxl
        spacing: Theme.spacingM

        Item { Layout.fillHeight: true }

        Text {
            Layout.alignment: Qt.AlignHCenter
            objectName: "storageIcon"
            text: "\u26C1"
            font.pixelSize: Theme.scaled(48)
            color: Material.foreground
        }
        // One text per line, so each line keeps its own direction.
        Column {
            Layout.fillWidth: true
            spacing: 0
            Repeater {
                model: ["راه‌اندازی حافظه‌ی برنامه ناموفق بود.", "The app storage could not be opened."]
                Text {
                    required property string modelData
                    required property int index
                    objectName: "failureLine" + index
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontBodyLarge
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Theme.lines(font.pixelSize, Theme.dialogLine)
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
            font.pixelSize: Theme.fontSmall
            color: Theme.muted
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
