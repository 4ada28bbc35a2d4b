import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// A bare window with the program's navigator, for tests that push one screen onto it the way the
// program does. Screens are driven by objectName from C++ (uitest::ScreenHarness).
ApplicationWindow {
    id: win
    width: 420
    height: 760
    visible: true
    property bool dark: false
    property string fontFamily: ""
    property real bodyLine: 1.45
    // As the program's root: Material and Theme in the same mode, pages opened by route.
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

    // `url` names a QML file of the Zelvant module or of the test's own resources.
    function pushScreen(url, properties) {
        return navigator.push(url, properties || {})
    }
}
