import QtQuick
import QtQuick.Controls
import Zelvant

// Placeholder until the app lock lands: covers everything while locked.
Rectangle {
    objectName: "lockScreen"
    color: palette.window
    MouseArea { anchors.fill: parent }
    Label {
        anchors.centerIn: parent
        text: L10n.t("lock.locked")
    }
}
