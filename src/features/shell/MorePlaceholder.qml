import QtQuick
import QtQuick.Controls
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
        anchors.margins: Theme.spacingL
        spacing: Theme.spacingS

        ItemDelegate {
            objectName: "moreNotes"
            width: parent.width
            text: L10n.t(Route.titleKey(Route.Notes))
            icon.source: "qrc:/icons/note.svg"
            enabled: Nav.navigator !== null
            onClicked: Nav.open(Route.Notes)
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
