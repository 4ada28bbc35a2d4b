import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The filled main action of a screen, sheet or dialog. Flat, as filled buttons are in the
// current Material design: the raised variant draws its face through a shader effect, and where
// Qt Quick renders without shaders (the software backend) the face vanished and left white
// text on a white sheet.
Button {
    highlighted: true
    Material.elevation: 0
    font.capitalization: Font.MixedCase
}
