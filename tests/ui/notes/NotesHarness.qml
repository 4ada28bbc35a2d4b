import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The notes page on a navigator of its own, as the program pushes it.
ApplicationWindow {
    id: win
    width: 420
    height: 760
    visible: true
    property bool dark: false
    property string fontFamily: ""
    property var removed: undefined
    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: dark ? "#EE4560" : "#D90429"
    Material.accent: dark ? "#EE4560" : "#D90429"
    font.family: fontFamily
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: Item { objectName: "firstPage" }
    }

    function openNotes() { navigator.push(notesPage) }
    function removeNote(uuid, confirmed) {
        Sheets.deleteWithUndo(navigator.currentItem, "", confirmed, () => Records.remove("notes", uuid),
                              function(r) { win.removed = r })
    }
    function showForm(uuid) { return navigator.currentItem.showNoteForm(uuid) }

    Component {
        id: notesPage
        NotesScreen {}
    }
}
