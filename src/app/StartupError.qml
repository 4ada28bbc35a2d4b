import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// Shown alone when the store cannot be opened, or when boxes that held records opened empty
// (then it goes on to the program); its texts are literal, not translations.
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
    // Boxes opened empty: the store is open, the user is told and goes on.
    property bool emptied: false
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
                model: window.emptied
                       ? ["بخشی از داده‌های ذخیره‌شده هنگام باز شدن برنامه خالی بود؛ آنچه به حسابتان رسیده بود با همگام‌سازی بعدی برمی‌گردد.",
                          "Some saved data was empty when the app opened; what had reached your account comes back with the next sync."]
                       : ["راه‌اندازی حافظه‌ی برنامه ناموفق بود.", "The app storage could not be opened."]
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
            text: window.emptied ? "ادامه · Continue" : "تلاش مجدد · Retry"
            onClicked: window.emptied ? window.startup.proceed() : window.retry()
        }

        Item { Layout.fillHeight: true }
    }
}
