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
    property real bodyLine: 1.45
    property var removed: undefined
    // As the program's root: Material and Theme in the same mode.
    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.foreground
    Binding { target: Theme; property: "dark"; value: win.dark }
    Binding { target: Theme; property: "bodyLine"; value: win.bodyLine }
    Binding { target: Nav; property: "navigator"; value: navigator }
    font.family: fontFamily
    font.pixelSize: Theme.fontBody
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: Item { objectName: "firstPage" }
    }

    function openNotes() { Nav.open(Route.Notes) }
    function removeNote(uuid, confirmed) {
        Sheets.deleteWithUndo(navigator.currentItem, "", confirmed, () => Records.remove("notes", uuid),
                              function(r) { win.removed = r })
    }
    function showForm(uuid) { return navigator.currentItem.showNoteForm(uuid) }
}
