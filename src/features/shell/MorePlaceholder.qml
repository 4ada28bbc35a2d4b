import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// Stands in for the settings screen ("more") until it lands.
Item {
    id: more
    property StackView stack: null

    Column {
        id: entries
        objectName: "moreEntries"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        spacing: 8

        ItemDelegate {
            objectName: "moreNotes"
            width: parent.width
            text: L10n.t("notes.title")
            icon.source: "qrc:/icons/note.svg"
            enabled: more.stack !== null
            // By address: the page must outlive this tab when the language rebuilds the shell.
            onClicked: more.stack.push(Qt.resolvedUrl("../notes/NotesScreen.qml"))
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
