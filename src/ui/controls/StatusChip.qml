import QtQuick
import QtQuick.Controls

// A pill with the text in its colour on a 12 % tint of it; tappable when `tappable` is set.
AbstractButton {
    id: chip
    objectName: "statusChip"
    property color color: Theme.primary
    property bool tappable: false
    signal tap()

    enabled: tappable
    hoverEnabled: tappable
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    leftPadding: 10
    rightPadding: 10
    topPadding: 3
    bottomPadding: 3
    font.pixelSize: Theme.fontSmall
    font.bold: true

    contentItem: Label {
        text: chip.text
        font: chip.font
        color: chip.color
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: Theme.tint(chip.color, chip.pressed ? 0.22 : chip.hovered ? 0.17 : 0.12)
        border.width: chip.visualFocus ? 1.5 : 0
        border.color: chip.color
    }
    onClicked: if (tappable) tap()
}
