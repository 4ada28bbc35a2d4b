pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// One choice among a few, as chips; a chip with a colour is filled with it at 16 % and its
// label bold in that colour while chosen.
Flow {
    id: chips
    property var options: []  // [{ value, label, color }]
    property string current
    property string namePrefix
    signal chosen(string value)
    spacing: Theme.spacingS

    Repeater {
        model: chips.options
        delegate: AbstractButton {
            id: chip
            required property var modelData
            readonly property bool selected: chip.modelData.value === chips.current
            readonly property color tone: chip.modelData.color !== undefined ? chip.modelData.color : Theme.primary
            objectName: chips.namePrefix + chip.modelData.value
            Accessible.name: chip.modelData.label
            checkable: true
            checked: selected
            implicitHeight: 34
            implicitWidth: contentItem.implicitWidth + 2 * Theme.spacing
            focusPolicy: Qt.StrongFocus
            background: Rectangle {
                radius: height / 2
                color: chip.selected ? Theme.tint(chip.tone, 0.16) : Theme.field
                border.width: chip.visualFocus ? 1.5 : (chip.selected ? 1 : 0)
                border.color: chip.visualFocus ? Theme.primary : Theme.tint(chip.tone, 0.5)
            }
            contentItem: Label {
                text: chip.modelData.label
                font.pixelSize: Theme.fontLabel
                font.bold: chip.selected
                color: chip.selected ? chip.tone : Theme.muted
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                if (!chip.selected) {
                    Ui.hapticTick()
                    chips.chosen(chip.modelData.value)
                }
            }
        }
    }
}
