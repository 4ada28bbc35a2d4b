import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The small bold grey label above a form field.
Label {
    objectName: "fieldLabel"
    font.pixelSize: 12
    font.bold: true
    color: Tone.muted(Material.theme === Material.Dark)
    elide: Text.ElideRight
    bottomPadding: 6
}
