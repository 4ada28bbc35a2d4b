import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A bold title row with an optional text button at its end.
RowLayout {
    id: header
    objectName: "sectionHeader"
    property string title
    property string actionLabel
    signal action()
    spacing: Theme.spacingS

    Label {
        Layout.fillWidth: true
        text: header.title
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: Theme.fontBodyLarge
        font.bold: true
        elide: Text.ElideRight
    }
    Button {
        font.capitalization: Font.MixedCase
        visible: header.actionLabel.length > 0
        flat: true
        text: header.actionLabel
        font.bold: true
        Material.foreground: Theme.primary
        topInset: 0
        bottomInset: 0
        onClicked: header.action()
    }
}
