import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A full-width box tinted with the error colour; nothing at all when there is no message.
Item {
    id: banner
    objectName: "errorBanner"
    property string message
    readonly property bool dark: Material.theme === Material.Dark
    visible: message.length > 0
    implicitWidth: box.implicitWidth
    implicitHeight: visible ? box.implicitHeight + 16 : 0

    Rectangle {
        id: box
        width: parent.width
        implicitHeight: row.implicitHeight + 24
        implicitWidth: row.implicitWidth + 28
        radius: 12
        color: Tone.tint(Tone.error(banner.dark), banner.dark ? 0.16 : 0.10)
        border.width: 1
        border.color: Tone.tint(Tone.error(banner.dark), 0.35)

        Row {
            id: row
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 10
            AppIcon {
                glyph: "error"
                size: 20
                color: Tone.error(banner.dark)
            }
            Label {
                id: messageLabel
                objectName: "errorBannerText"
                width: row.width - 30
                text: banner.message
                wrapMode: Text.Wrap
                color: Tone.error(banner.dark)
                font.weight: Font.DemiBold
                // Spacing goes below each line: a single line stays centred in the box. The
                // line count comes from a twin without the spacing, so the choice cannot loop.
                lineHeight: measure.lineCount > 1 ? 1.7 : 1
                Text {
                    id: measure
                    visible: false
                    width: messageLabel.width
                    text: messageLabel.text
                    font: messageLabel.font
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
