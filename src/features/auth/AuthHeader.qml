import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The logo, a bold title and a dimmed subtitle at the top of the sign-in screens.
ColumnLayout {
    id: header
    objectName: "authHeader"
    property string title
    property string subtitle
    spacing: Theme.spacingS + 2

    Image {
        objectName: "authLogo"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 84
        Layout.preferredHeight: 84
        Layout.bottomMargin: Theme.spacingS
        // The picture carries its own rounded corners (radius 24 at this size).
        source: "qrc:/images/logo.png"
        sourceSize.width: 168
        sourceSize.height: 168
        smooth: true
        mipmap: true
        LayoutMirroring.enabled: false
    }
    Label {
        objectName: "authTitle"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: header.title
        font.pixelSize: Theme.fontDisplay
        font.bold: true
    }
    Label {
        objectName: "authSubtitle"
        Layout.fillWidth: true
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: header.subtitle
        lineHeightMode: Text.FixedHeight
        lineHeight: Theme.lines(font.pixelSize, Theme.bodyLine)
        opacity: 0.7
    }
}
