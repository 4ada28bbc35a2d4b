import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The root view: theme, font, direction, the signed-in or signed-out screen, the lock overlay.
ApplicationWindow {
    id: window
    objectName: "zelvantApp"
    width: 1200
    height: 800
    minimumWidth: 360
    minimumHeight: 520
    visible: true
    title: "Zelvant"

    // Material resolves System to the platform's light or dark palette.
    Material.theme: ThemeMode.mode === "dark" ? Material.Dark
                  : ThemeMode.mode === "light" ? Material.Light : Material.System
    readonly property bool dark: Material.theme === Material.Dark

    Material.primary: dark ? "#EE4560" : "#D90429"
    Material.accent: dark ? "#EE4560" : "#D90429"
    font.family: AppRoot.fontFamily
    font.pixelSize: Math.round(14 * AppRoot.textScale)

    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    onFrameSwapped: if (!shown) { shown = true; AppRoot.firstFrameShown() }
    property bool shown: false

    Connections {
        target: AppRoot
        function onPopToFirstRoute() { navigator.pop(null) }
    }

    // Shown once, when the check found a newer version and the window is still there.
    Connections {
        target: UpdateCheck
        function onUpdateAvailable() {
            updateDialog.createObject(window, { parent: window.contentItem, visible: true })
        }
    }
    Component {
        id: updateDialog
        UpdateDialog { onExitRequested: Qt.quit() }
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: screenRoot
    }

    Component {
        id: screenRoot
        // Keyed by language: a change of language discards and rebuilds every screen.
        Item {
            id: screenItem
            Loader {
                id: home
                objectName: AppRoot.localeKey
                anchors.fill: parent
                property string key: AppRoot.localeKey
                onKeyChanged: { active = false; active = true }
                sourceComponent: Session.authenticated ? homeShell : loginScreen
            }
            // Both root screens push their follow-up pages on the navigator.
            Binding {
                target: home.item
                property: "stack"
                value: screenItem.StackView.view
            }
            Component { id: loginScreen; LoginScreen {} }
            Component { id: homeShell; HomeShell {} }
        }
    }

    Loader {
        objectName: "lockOverlay"
        anchors.fill: parent
        z: 1000
        active: AppRoot.lockOverlay
        sourceComponent: Component { LockScreen {} }
    }
}
