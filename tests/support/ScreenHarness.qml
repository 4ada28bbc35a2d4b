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
        // Pages open pages by route, as in the program.
        Component.onCompleted: Nav.navigator = navigator
    }

    // `url` names a QML file of the Zelvant module or of the test's own resources.
    function pushScreen(url, properties) {
        return navigator.push(url, properties || {})
    }
}
