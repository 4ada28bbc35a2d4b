import QtQuick
import QtQuick.Controls

// The small bold grey label above a form field.
Label {
    objectName: "fieldLabel"
    font.pixelSize: Theme.fontSmall
    font.bold: true
    color: Theme.muted
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignLeft
    bottomPadding: 6
}
