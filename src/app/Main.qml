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

    // Material resolves System to the platform's light or dark palette; Theme follows the
    // resolved one.
    Material.theme: ThemeMode.mode === "dark" ? Material.Dark
                  : ThemeMode.mode === "light" ? Material.Light : Material.System
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.foreground
    font.family: AppRoot.fontFamily
    font.pixelSize: Theme.fontBody

    Binding { target: Theme; property: "dark"; value: window.Material.theme === Material.Dark }
    Binding { target: Theme; property: "textScale"; value: AppRoot.textScale }
    Binding { target: Theme; property: "bodyLine"; value: AppRoot.bodyLineHeight }
    Binding { target: Nav; property: "navigator"; value: navigator }

    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    onFrameSwapped: if (!shown) { shown = true; AppRoot.firstFrameShown() }
    property bool shown: false

    Connections {
        target: AppRoot
        function onPopToFirstRoute() { Nav.toFirstRoute() }
    }

    // The server ended the session but the unsent changes could not be written aside: the
    // store stays, and the user hears why the program still shows the account.
    Connections {
        target: Session
        function onUnsentNotKept(error) {
            Sheets.showSnack(navigator, L10n.t("settings.unsent_not_kept", { error: error }), "", null, 10000)
        }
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
            Loader {
                id: home
                objectName: AppRoot.localeKey
                anchors.fill: parent
                property string key: AppRoot.localeKey
                onKeyChanged: { active = false; active = true }
                sourceComponent: Session.authenticated ? homeShell : loginScreen
            }
            Component { id: loginScreen; LoginScreen {} }
            Component { id: homeShell; HomeShell {} }
        }
    }

    // The search palette, over every screen of a signed-in user: made when first asked for, and
    // made again after a change of language, like the screens.
    property GlobalSearchPopup searchPopup: null
    Component {
        id: searchPopupComponent
        GlobalSearchPopup {}
    }
    function openSearch(text) {
        if (!window.searchAllowed) return
        if (!window.searchPopup) window.searchPopup = searchPopupComponent.createObject(window)
        window.searchPopup.openWith(text)
    }
    function closeSearch() { if (window.searchPopup) window.searchPopup.close() }
    Connections {
        target: AppRoot
        function onLanguageChanged() {
            if (!window.searchPopup) return
            window.searchPopup.close()
            // Later: a sheet it opened is still being closed by the session boundary.
            window.searchPopup.destroy(2000)
            window.searchPopup = null
        }
    }
    Connections {
        target: SearchPalette
        function onOpenRequested(text) { window.openSearch(text) }
    }
    readonly property bool searchAllowed: Session.authenticated && !AppRoot.lockOverlay
    Shortcut {
        sequences: ["Ctrl+K", "Meta+K"]
        enabled: window.searchAllowed && !(window.searchPopup && window.searchPopup.opened)
        onActivated: window.openSearch("")
    }
    onSearchAllowedChanged: if (!searchAllowed) window.closeSearch()

    Loader {
        objectName: "lockOverlay"
        anchors.fill: parent
        z: 1000
        active: AppRoot.lockOverlay
        sourceComponent: Component { LockScreen {} }
    }
}
