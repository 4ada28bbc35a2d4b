import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// Stands in for the settings screen ("more") until it lands.
Item {
    id: more

    Column {
        id: entries
        objectName: "moreEntries"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        spacing: 8

        // ENTRY POINT FOR NOTES: the notes screen's entry (a row that pushes it on the
        // navigator) is added here, among the other pushed pages of this tab.
        Item {
            objectName: "notesEntrySlot"
            width: parent.width
            height: 0
        }
    }

    EmptyState {
        anchors.centerIn: parent
        width: parent.width
        icon: "grid"
        title: L10n.t("nav.more")
        subtitle: L10n.t("home.placeholder")
    }
}
