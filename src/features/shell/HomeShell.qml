import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The signed-in main screen: five tabs kept alive side by side once built, a navigation rail
// (wide) or bar (narrow), the timer bar above the navigation, the shortcuts and the back/exit rule.
Page {
    id: shell
    objectName: "homeShell"
    Accessible.name: L10n.t(Route.titleKey(Route.tabRoute(HomeTab.tab)))
    focus: true

    readonly property bool wide: Theme.isWide(width)
    // In the order of the tabs.
    readonly property var destinations: [
        { route: Route.Dashboard, label: "nav.dashboard", glyph: "dashboard" },
        { route: Route.Projects, label: "nav.projects", glyph: "folder" },
        { route: Route.Tasks, label: "nav.tasks", glyph: "check_circle" },
        { route: Route.Finance, label: "nav.finance", glyph: "wallet" },
        { route: Route.More, label: "nav.more", glyph: "grid" }
    ]
    property bool exitDialogOpen: false
    property bool started: false
    // Covered by a pushed page or the lock screen, the shell leaves the keys to what is on top.
    readonly property bool active: visible && !AppRoot.lockOverlay

    // Seams for the task form and the start-timer sheet, which open from here once they exist.
    signal newTaskRequested()
    signal startTimerRequested()

    function showTab(route) { Nav.tab(route) }

    function openNewTask() { shell.newTaskRequested() }

    function focusSearch() {
        if (!Nav.isCurrentTab(Route.Projects) && !Nav.isCurrentTab(Route.Tasks)) Nav.tab(Route.Tasks)
        focusLater.restart()  // once the switched tab has been laid out
    }

    function timerShortcut() {
        if (Shell.timerShortcut() === "start") shell.startTimerRequested()
    }

    // The task form and the timer sheets the shortcuts open.
    TaskSheets { id: timerSheets }
    onStartTimerRequested: timerSheets.showStartTimerSheet(shell, {})
    onNewTaskRequested: timerSheets.showTaskForm(shell, {}, null)

    // The platform's back: other tabs return to the dashboard; the dashboard asks to quit.
    function goBack() {
        if (!shell.active || shell.exitDialogOpen) return
        if (!Nav.isCurrentTab(Route.Dashboard)) {
            Nav.tab(Route.Dashboard)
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

    // A tab is built when it is first shown, so the first frame waits for the visible one only;
    // after that frame the others are built in the background, one at a time. Once built a tab
    // stays, with its scroll positions, filters and inputs.
    // A tab's screen comes from the route table, like every page's.
    component TabSlot: Loader {
        required property int index
        source: Route.screenFile(Route.tabRoute(index))
        readonly property bool current: HomeTab.tab === index
        // Set once the tab has been shown or asked for, so that showing another never unloads it.
        property bool wanted: false
        objectName: "tab-" + index
        active: current || wanted
        onActiveChanged: if (active) wanted = true
        Component.onCompleted: if (active) wanted = true
        // Shown while still being built in the background, it is finished at once.
        asynchronous: !current
    }

    // Asks for the next tab not built yet; false once all are.
    function buildNextTab() {
        for (let i = 0; i < tabs.children.length; ++i) {
            const slot = tabs.children[i]
            if (slot.status === Loader.Loading) return true
            if (!slot.active) {
                slot.wanted = true
                return true
            }
        }
        return false
    }

    Timer {
        id: prebuild
        // Lets the first frame's work and a frame or two go first, then one tab at a time.
        interval: 50
        repeat: true
        running: shell.started
        onTriggered: if (!shell.buildNextTab()) stop()
    }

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
            reminderPrompt.maybeAskForReminders(shell, Nav.depth() === 0)
        }
    }

    Timer {
        id: focusLater
        interval: 0
        onTriggered: SearchFocusRequest.request()
    }

    Shortcut { sequences: ["Ctrl+N", "Meta+N"]; enabled: shell.active; onActivated: shell.openNewTask() }
    Shortcut { sequences: ["Ctrl+F", "Meta+F"]; enabled: shell.active; onActivated: shell.focusSearch() }
    Shortcut { sequences: ["Ctrl+Shift+T", "Meta+Shift+T"]; enabled: shell.active; onActivated: shell.timerShortcut() }
    Shortcut { sequences: ["Ctrl+1", "Meta+1"]; enabled: shell.active; onActivated: shell.showTab(Route.Dashboard) }
    Shortcut { sequences: ["Ctrl+2", "Meta+2"]; enabled: shell.active; onActivated: shell.showTab(Route.Projects) }
    Shortcut { sequences: ["Ctrl+3", "Meta+3"]; enabled: shell.active; onActivated: shell.showTab(Route.Tasks) }
    Shortcut { sequences: ["Ctrl+4", "Meta+4"]; enabled: shell.active; onActivated: shell.showTab(Route.Finance) }
    Shortcut { sequences: ["Ctrl+5", "Meta+5"]; enabled: shell.active; onActivated: shell.showTab(Route.More) }
    Shortcut { sequences: ["Alt+Left", "Back", "Esc"]; enabled: shell.active && !TaskActions.boardDragging; onActivated: shell.goBack() }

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
        onSelected: (index) => shell.showTab(shell.destinations[index].route)
    }

    Rectangle {
        id: divider
        visible: shell.wide
        anchors.left: rail.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.outline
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

                TabSlot { index: 0 }
                TabSlot { index: 1 }
                TabSlot { index: 2 }
                TabSlot { index: 3 }
                TabSlot { index: 4 }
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
            // The running-timer bar, above the navigation.
            ActiveTimerBar {
                width: parent.width
                height: implicitHeight
                sheets: timerSheets
            }
            NavBar {
                visible: !shell.wide
                width: parent.width
                destinations: shell.destinations
                current: HomeTab.tab
                onSelected: (index) => shell.showTab(shell.destinations[index].route)
            }
        }
    }
}
