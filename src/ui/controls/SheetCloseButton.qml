import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The round close button at the end of a sheet's header.
RoundButton {
    id: button
    objectName: "sheetCloseButton"
    Accessible.name: L10n.t("common.close")
    signal dismiss()
    implicitWidth: 38
    implicitHeight: 38
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    flat: true
    focusPolicy: Qt.TabFocus
    Material.elevation: 0
    background: Rectangle {
        radius: width / 2
        color: button.pressed ? Theme.outline
             : Theme.field
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.primary
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            glyph: "close"
            size: Theme.iconS
        }
    }
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: L10n.t("common.close")
    onClicked: dismiss()
}
