import QtQuick
import QtQuick.Controls
import Zelvant

// Placeholder until the home shell lands.
Page {
    objectName: "homeShell"
    Label {
        anchors.centerIn: parent
        text: L10n.t("home.signed_in_as", { "name": Session.fullName })
    }
}
