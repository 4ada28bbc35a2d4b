pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The round add button that floats over a list. Its shadow is drawn with plain rectangles: the
// raised Material variant draws face and shadow through a shader effect, which the software
// scene graph backend does not run, and the button vanished there.
RoundButton {
    id: fab
    property string toolTip
    width: Theme.addButtonSize
    height: Theme.addButtonSize
    highlighted: true
    Material.elevation: 0
    icon.source: Theme.iconUrl("add")
    icon.width: Theme.iconL
    icon.height: Theme.iconL
    // An icon only: a screen reader reads this name.
    Accessible.name: fab.toolTip
    ToolTip.visible: fab.hovered && fab.toolTip.length > 0
    ToolTip.delay: 500
    ToolTip.text: fab.toolTip

    // Up out of the toast's way while one shows, as a platform's snackbar pushes its button:
    // the toast's action would otherwise lie over this button, and a late tap on Undo would add.
    transform: Translate {
        y: -SnackHost.clearance
        Behavior on y { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutCubic } }
    }

    // About 3 down and 8 soft, in widening rings under the face.
    Repeater {
        model: 4
        delegate: Rectangle {
            id: ring
            required property int index
            z: -2
            // Around the face, which sits inside the button's insets.
            x: fab.background.x - ring.index
            y: fab.background.y + 3 - ring.index
            width: fab.background.width + ring.index * 2
            height: fab.background.height + ring.index * 2
            radius: height / 2
            color: Theme.shadow
            opacity: Theme.shadowOpacity / (ring.index + 2)
        }
    }
}
