import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Zelvant

// One of the program's own icons (`glyph` is its name), drawn in a colour. Directional icons set `directional`
// so they turn round in right-to-left layouts.
IconImage {
    id: icon
    property string glyph
    property real size: 24
    property bool directional: false
    source: Theme.iconUrl(glyph)
    sourceSize.width: size
    sourceSize.height: size
    width: size
    height: size
    color: Material.foreground
    mirror: directional && icon.LayoutMirroring.enabled
}
