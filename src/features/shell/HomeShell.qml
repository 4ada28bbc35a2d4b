import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The signed-in main screen: five tabs kept alive side by side, a navigation rail (wide) or
// bar (narrow), the timer bar above the navigation, the shortcuts and the back/exit rule.
Page {
    id: shell
    objectName: "homeShell"
    focus: true

    readonly property bool wide: AppRoot.isWide(width)
    readonly property var destinations: [
        { label: "nav.dashboard", glyph: "dashboard" },
        { label: "nav.projects", glyph: "folder" },
        { label: "nav.tasks", glyph: "check_circle" },
        { label: "nav.finance", glyph: "wallet" },
        { label: "nav.more", glyph: "grid" }
    ]
    // The root navigator, for the pages the tabs open (set by the root).
    property StackView stack: null
    property bool exitDialogOpen: false
    property bool started: false
    // Covered by a pushed page or the lock screen, the shell leaves the keys to what is on top.
    readonly property bool active: visible && !AppRoot.lockOverlay

    // Seams for the task form and the start-timer sheet, which open from here once they exist.
    signal newTaskRequested()
    signal startTimerRequested()

    function showTab(index) { HomeTab.tab = index }

    function openNewTask() { shell.newTaskRequested() }

    function focusSearch() {
        if (HomeTab.tab !== 1 && HomeTab.tab !== 2) HomeTab.tab = 2
        focusLater.restart()  // once the switched tab has been laid out
    }

    function timerShortcut() {
        if (Shell.timerShortcut() === "start") shell.startTimerRequested()
    }

    // The platform's back: other tabs return to the dashboard; the dashboard asks to quit.
    function goBack() {
        if (!shell.active || shell.exitDialogOpen) return
        if (HomeTab.tab !== 0) {
            HomeTab.tab = 0
            return
        }
        shell.exitDialogOpen = true
        const dialog = Sheets.confirm(shell, L10n.t(Shell.exitMessageKey()), L10n.t("common.exit"), false,
                                      function(ok) {
            if (!shell) return
            shell.exitDialogOpen = false
            if (ok) Shell.closeWindow(shell.Window.window)
        })
        if (!dialog) shell.exitDialogOpen = false
    }

    Component.onCompleted: shell.forceActiveFocus()

    Connections {
        target: shell.Window.window
        enabled: !shell.started
        function onFrameSwapped() {
            shell.started = true
            Shell.afterFirstFrame(shell)
        }
    }

    ReminderPromptLauncher { id: reminderPrompt }
    Connections {
        target: Shell
        function onReminderPromptDue() {
            reminderPrompt.maybeAskForReminders(shell, !shell.stack || shell.stack.depth <= 1)
        }
    }

    Timer {
        id: focusLater
        interval: 0
        onTriggered: SearchFocusRequest.request()
    }

    Shortcut { sequences: ["Ctrl+N", "Meta+N"]; enabled: shell.active; onActivated: shell.openNewTask() }
    Shortcut { sequences: ["Ctrl+K", "Meta+K"]; enabled: shell.active; onActivated: shell.focusSearch() }
    Shortcut { sequences: ["Ctrl+Shift+T", "Meta+Shift+T"]; enabled: shell.active; onActivated: shell.timerShortcut() }
    Shortcut { sequences: ["Ctrl+1", "Meta+1"]; enabled: shell.active; onActivated: shell.showTab(0) }
    Shortcut { sequences: ["Ctrl+2", "Meta+2"]; enabled: shell.active; onActivated: shell.showTab(1) }
    Shortcut { sequences: ["Ctrl+3", "Meta+3"]; enabled: shell.active; onActivated: shell.showTab(2) }
    Shortcut { sequences: ["Ctrl+4", "Meta+4"]; enabled: shell.active; onActivated: shell.showTab(3) }
    Shortcut { sequences: ["Ctrl+5", "Meta+5"]; enabled: shell.active; onActivated: shell.showTab(4) }
    Shortcut { sequences: ["Alt+Left", "Back", "Esc"]; enabled: shell.active; onActivated: shell.goBack() }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: shell.goBack()
    }

    NavRail {
        id: rail
        visible: shell.wide
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        destinations: shell.destinations
        current: HomeTab.tab
        onSelected: (index) => shell.showTab(index)
    }

    Rectangle {
        id: divider
        visible: shell.wide
        anchors.left: rail.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Tone.outline(shell.Material.theme === Material.Dark)
    }

    // One tab stack for both layouts, so resizing never rebuilds a tab.
    Item {
        id: body
        anchors.left: shell.wide ? divider.right : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: chrome.top

        PageFrame {
            anchors.fill: parent
            StackLayout {
                id: tabs
                objectName: "homeTabs"
                anchors.fill: parent
                currentIndex: HomeTab.tab

                TabPlaceholder { objectName: "tab-0"; tabIndex: 0; title: L10n.t("nav.dashboard"); glyph: "dashboard" }
                TabPlaceholder { objectName: "tab-1"; tabIndex: 1; title: L10n.t("nav.projects"); glyph: "folder"; searchable: true }
                TabPlaceholder { objectName: "tab-2"; tabIndex: 2; title: L10n.t("nav.tasks"); glyph: "check_circle"; searchable: true }
                TabPlaceholder { objectName: "tab-3"; tabIndex: 3; title: L10n.t("nav.finance"); glyph: "wallet" }
                MorePlaceholder { objectName: "tab-4"; stack: shell.stack }
            }
        }
    }

    SnackAnchor {
        id: chrome
        anchors.left: body.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Column {
            width: chrome.width
            // The running-timer bar goes here, above the navigation.
            Item {
                objectName: "timerBarSlot"
                width: parent.width
                height: 0
            }
            NavBar {
                visible: !shell.wide
                width: parent.width
                destinations: shell.destinations
                current: HomeTab.tab
                onSelected: (index) => shell.showTab(index)
            }
        }
    }
}
