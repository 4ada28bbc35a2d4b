import QtQuick
import QtQuick.Controls
import Zelvant

// Copies the (trimmed) text; blank text shows "nothing to copy" instead. The icon becomes a
// check mark in the copied colour for 1.4 s.
CopyTap {
    id: button
    objectName: "copyIconButton"
    property real size: Theme.iconM
    property string tooltip: L10n.t("common.copy")
    radius: width / 2
    implicitWidth: Fmt.copyTargetSize(size)
    implicitHeight: Fmt.copyTargetSize(size)

    CopyTickIcon {
        x: (button.width - width) / 2
        y: (button.height - height) / 2
        size: button.size
        copied: button.copied
        color: Theme.muted
    }

    Accessible.name: tooltip
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: tooltip
}
