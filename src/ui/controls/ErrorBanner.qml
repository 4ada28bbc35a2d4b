import QtQuick
import QtQuick.Controls

// A full-width box tinted with the error colour; nothing at all when there is no message.
Item {
    id: banner
    objectName: "errorBanner"
    property string message
    visible: message.length > 0
    implicitWidth: box.implicitWidth
    implicitHeight: visible ? box.implicitHeight + 16 : 0

    Rectangle {
        id: box
        width: parent.width
        implicitHeight: row.implicitHeight + 24
        implicitWidth: row.implicitWidth + 28
        radius: Theme.radius
        color: Theme.tint(Theme.error, Theme.dark ? 0.16 : 0.10)
        border.width: 1
        border.color: Theme.tint(Theme.error, 0.35)

        Row {
            id: row
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 10
            AppIcon {
                glyph: "error"
                size: Theme.iconM
                color: Theme.error
            }
            Label {
                id: messageLabel
                objectName: "errorBannerText"
                width: row.width - 30
                text: banner.message
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: Theme.error
                font.weight: Font.DemiBold
                // Spacing goes below each line: a single line stays centred in the box. The
                // line count comes from a twin without the spacing, so the choice cannot loop.
                lineHeightMode: measure.lineCount > 1 ? Text.FixedHeight : Text.ProportionalHeight
                lineHeight: measure.lineCount > 1 ? Theme.lines(font.pixelSize, Theme.bannerLine) : 1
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
