pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The "more" tab: who is signed in, the way to every screen without a tab, the server storage,
// the preferences of this machine, the developer and the sign-out. Rules live in
// SettingsController; this lays them out.
ScreenPage {
    id: page
    objectName: "settingsScreen"
    namePrefix: "settings"
    title: L10n.t("settings.title")
    searchable: false
    canAdd: false
    // Over the sections' column, which is narrower than the page on a wide window.
    titleInset: sections.x

    SettingsController {
        id: settings
        onNotice: (message, action, durationMs) => {
            if (action === "open_settings")
                Sheets.showSnack(page, message, L10n.t("settings.open_settings"), function() {}, durationMs)
            else
                Sheets.showSnack(page, message, "", null, durationMs)
        }
    }
    StorageUsage { id: storage }
    AppLockSheets { id: appLockSheets }

    // The usage is asked again whenever the tab is shown from another one.
    property int shownTab: HomeTab.tab
    Connections {
        target: HomeTab
        function onChanged() {
            const more = Route.tabIndex(Route.More)
            if (HomeTab.tab === more && page.shownTab !== more) storage.reload()
            page.shownTab = HomeTab.tab
        }
    }

    function showProfile() { return Nav.open(Route.Profile) }
    function showLanguages() {
        return Sheets.showOptionSheet(page, L10n.t("settings.language"), settings.languages, settings.language,
                                      function(code) { return settings.languageNameOf(code) },
                                      function(code) { if (code !== undefined) settings.chooseLanguage(code) })
    }
    function showReminderTime() {
        return Sheets.showAppSheet(page, reminderTimeSheet, { hour: ReminderTime.hour, minute: ReminderTime.minute },
                                   function(time) { if (time) settings.setReminderTime(time.hour, time.minute) })
    }
    function showAbout() { return Sheets.showAppSheet(page, aboutSheet, {}) }
    // A last push first; the question then counts what signing out would still lose.
    function askSignOut() { settings.prepareSignOut() }
    Connections {
        target: settings
        function onSignOutAsked(question) {
            Sheets.confirm(page, question, L10n.t("auth.logout"), true,
                           function(ok) { if (ok) settings.signOut() })
        }
    }

    // The import's undo outlives its sheet: it stays with the page. It runs in steps, with its
    // progress along the page's top edge.
    ImportUndo {
        id: importUndo
        onFinished: (ok) => Sheets.showSnack(page, L10n.t(ok ? "import.undone" : "common.error_failed"))
        onOffered: (message) => Sheets.showSnack(page, message, L10n.t("common.undo"), function() { importUndo.undo() })
    }
    ProgressBar {
        objectName: "importUndoProgress"
        parent: page
        z: 10
        width: page.width
        visible: importUndo.busy
        value: importUndo.progress
    }
    function showImport() {
        return Sheets.showAppSheet(page, importSheet, {}, function(message) {
            if (message) Sheets.showSnack(page, message, L10n.t("common.undo"), function() { importUndo.undo() })
        })
    }

    Component { id: reminderTimeSheet; ReminderTimeSheet {} }
    Component { id: importSheet; ImportSheet {} }
    Component { id: aboutSheet; AboutSheet {} }

    // The sections, top to bottom, over the page's (empty) list, as on a placeholder page.
    Flickable {
        id: body
        objectName: "settingsBody"
        anchors.fill: parent
        contentWidth: width
        contentHeight: sections.implicitHeight + Theme.spacingXl
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: sections
            width: Math.min(body.width, Theme.readingWidth) - 2 * Theme.pageMargin
            x: (body.width - width) / 2
            y: Theme.spacingXs
            spacing: Theme.spacingL

            ItemDelegate {
                id: profileCard
                objectName: "settingsProfile"
                width: parent ? parent.width : 0
                padding: Theme.spacingM
                onClicked: page.showProfile()
                Accessible.name: settings.fullName + ", " + settings.subtitle
                background: Rectangle {
                    radius: Theme.radiusCard
                    color: profileCard.down ? Theme.pressedSurface : Theme.surface
                    border.width: 1
                    border.color: Theme.outline
                }
                contentItem: RowLayout {
                    spacing: Theme.spacingM
                    Rectangle {
                        implicitWidth: 56
                        implicitHeight: 56
                        radius: 28
                        color: Theme.primary
                        Label {
                            objectName: "settingsInitial"
                            anchors.centerIn: parent
                            text: settings.initial
                            color: Theme.primaryText
                            font.pixelSize: Theme.fontDisplay
                            font.bold: true
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingXs
                        Label {
                            objectName: "settingsName"
                            Layout.fillWidth: true
                            text: settings.fullName
                            font.bold: true
                            font.pixelSize: Theme.fontSubtitle
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "settingsSubtitle"
                            Layout.fillWidth: true
                            text: settings.subtitle
                            color: Theme.muted
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                    }
                    AppIcon {
                        glyph: "chevron_right"
                        directional: true
                        size: Theme.iconS
                        color: Theme.muted
                    }
                }
            }
            Column {
                width: parent.width
                spacing: Theme.spacingS
                SectionHeader { width: parent.width; title: L10n.t("settings.section_all") }
                SettingsCard {
                    SettingsRow { objectName: "moreClients"; divider: false; glyph: "people"; title: L10n.t("settings.clients"); onActivated: Nav.open(Route.Clients) }
                    SettingsRow { objectName: "moreCalendar"; glyph: "calendar"; title: L10n.t("settings.calendar"); onActivated: Nav.open(Route.Calendar) }
                    SettingsRow { objectName: "moreNotes"; glyph: "note"; title: L10n.t("settings.notes"); onActivated: Nav.open(Route.Notes) }
                    SettingsRow { objectName: "moreReports"; glyph: "chart"; title: L10n.t("reports.title"); onActivated: Nav.open(Route.Reports) }
                    SettingsRow { objectName: "moreSupport"; glyph: "support"; title: L10n.t("support.title"); onActivated: Nav.open(Route.Support) }
                    SettingsRow { objectName: "moreImport"; glyph: "arrow_in"; title: L10n.t("import.entry"); onActivated: page.showImport() }
                }
            }
            Column {
                width: parent.width
                spacing: Theme.spacingS
                SectionHeader { width: parent.width; title: L10n.t("settings.storage") }
                StorageCard { usage: storage }
            }
            BackupCard { page: page }
            Column {
                width: parent.width
                spacing: Theme.spacingS
                SectionHeader { width: parent.width; title: L10n.t("settings.title") }
                SettingsCard {
                    SettingsRow {
                        objectName: "settingsLanguage"
                        divider: false
                        glyph: "language"
                        title: L10n.t("settings.language")
                        value: settings.languageName
                        onActivated: page.showLanguages()
                    }
                    Item {
                        width: parent.width
                        implicitHeight: themeColumn.implicitHeight + 2 * Theme.spacing
                        Rectangle {
                            anchors.top: parent.top
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: Theme.spacingM
                            anchors.rightMargin: Theme.spacingM
                            height: 1
                            color: Theme.outline
                        }
                        ColumnLayout {
                            id: themeColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: Theme.spacingM
                            anchors.rightMargin: Theme.spacingM
                            spacing: Theme.spacingS
                            RowLayout {
                                spacing: 14
                                AppIcon { glyph: "contrast"; size: Theme.icon; color: Theme.primary }
                                Label { Layout.fillWidth: true; text: L10n.t("settings.theme"); horizontalAlignment: Text.AlignLeft }
                            }
                            SheetTabs {
                                objectName: "settingsTheme"
                                Layout.fillWidth: true
                                readonly property var modes: ["system", "light", "dark"]
                                labels: [L10n.t("settings.theme_system"), L10n.t("settings.theme_light"), L10n.t("settings.theme_dark")]
                                currentIndex: Math.max(0, modes.indexOf(ThemeMode.mode))
                                onSelected: (index) => ThemeMode.setByName(modes[index])
                            }
                        }
                    }
                    SettingsRow {
                        objectName: "settingsReminders"
                        glyph: "notifications_active"
                        title: L10n.t("settings.reminders")
                        subtitle: L10n.t("settings.reminders_sub")
                        showSwitch: true
                        on: RemindersEnabled.value
                        onActivated: settings.setReminders(!RemindersEnabled.value)
                    }
                    SettingsRow {
                        objectName: "settingsReminderTime"
                        visible: RemindersEnabled.value
                        glyph: "schedule"
                        title: L10n.t("settings.reminder_time")
                        subtitle: L10n.t("settings.reminder_time_sub")
                        value: settings.reminderTimeText
                        onActivated: page.showReminderTime()
                    }
                    SettingsRow {
                        objectName: "settingsReminderTest"
                        visible: RemindersEnabled.value
                        glyph: "notifications_active"
                        title: L10n.t("settings.reminder_test")
                        subtitle: L10n.t("settings.reminder_test_sub")
                        onActivated: settings.sendTestReminder()
                    }
                    SettingsRow {
                        objectName: "settingsAutostart"
                        visible: RemindersEnabled.value && Autostart.supported
                        glyph: "schedule"
                        title: L10n.t("settings.autostart")
                        // A failed change leaves the switch as the disk has it and says so here.
                        subtitle: Autostart.lastError !== "" ? L10n.t("common.error_failed")
                                                             : L10n.t("settings.autostart_sub")
                        showSwitch: true
                        on: Autostart.enabled
                        onActivated: Autostart.enabled = !Autostart.enabled
                    }
                    SettingsRow {
                        objectName: "settingsAppLock"
                        glyph: "lock"
                        title: L10n.t("security.app_lock")
                        subtitle: AppLock.enabled ? L10n.t("security.status_on") : L10n.t("security.status_off")
                        onActivated: appLockSheets.showAppLockSettings(page)
                    }
                    SettingsRow {
                        objectName: "settingsUpdate"
                        glyph: "update"
                        title: L10n.t("settings.update_check")
                        enabled: !settings.checkingUpdate
                        onActivated: settings.checkForUpdate()
                    }
                }
            }
            SettingsCard {
                SettingsRow {
                    objectName: "settingsAbout"
                    divider: false
                    glyph: "info"
                    title: L10n.t("settings.about_developer")
                    onActivated: page.showAbout()
                }
                SettingsRow {
                    objectName: "settingsLogout"
                    glyph: "logout"
                    title: L10n.t("auth.logout")
                    tone: Theme.error
                    chevron: false
                    enabled: !settings.preparingSignOut  // while the last push runs
                    onActivated: page.askSignOut()
                }
            }
            Column {
                width: parent.width
                topPadding: Theme.spacingS
                bottomPadding: Theme.spacingXl
                spacing: Theme.spacingXs
                Label {
                    width: parent.width
                    text: "Zelvant"
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.muted
                }
                Label {
                    objectName: "settingsVersion"
                    width: parent.width
                    text: L10n.t("settings.version", { version: Fmt.faDigitsIfFa(settings.version) })
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.fontSmall
                    color: Theme.muted
                }
            }
        }
    }
}
