pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The first home tab: greeting and sync state, the four headline counts, the timer, this
// month's income and this week's hours, retainers not yet invoiced, the coming deadlines and
// quick add. Everything comes from DashboardModel; pulling the list down syncs.
Item {
    id: page
    objectName: "dashboardScreen"

    // At least this wide: the counts in one row, the timer and the metrics side by side.
    readonly property bool wideRow: body.width >= 700
    readonly property real pullThreshold: 72
    readonly property alias model: dash

    DashboardModel {
        id: dash
        onSyncFinished: (ok) => Sheets.showSnack(page, L10n.t(ok ? "dashboard.sync_done" : "dashboard.sync_failed"))
    }
    TaskSheets { id: taskSheets }
    InvoiceSheets { id: invoiceSheets }

    function runSync() {
        if (!dash.syncing) dash.sync()
    }

    function openDeadline(projectUuid, invoiceUuid) {
        if (invoiceUuid.length > 0) {
            if (dash.invoiceExists(invoiceUuid)) Nav.open(Route.InvoiceForm, { invoiceUuid: invoiceUuid })
        } else if (dash.projectExists(projectUuid)) {
            Nav.open(Route.ProjectDetail, { projectUuid: projectUuid })
        }
    }

    function newTask() { taskSheets.showTaskForm(page, {}) }
    function startTimer() { taskSheets.showStartTimerSheet(page, {}) }
    function stopTimer() { taskSheets.showStopTimerSheet(page) }
    function invoiceRetainer(projectUuid) { invoiceSheets.openInvoiceForm(page, { presetProjectUuid: projectUuid }) }

    // A headline count: number, icon and label; the whole card leads on.
    component CountCard: AbstractButton {
        id: count
        property string value
        property string label
        property string glyph
        property color tone: Theme.primary
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        padding: Theme.spacingM
        Accessible.name: count.label + ": " + count.value
        background: Rectangle {
            radius: Theme.radiusCard
            color: count.hovered ? Theme.pressedSurface : Theme.surface
            border.width: 1
            border.color: Theme.outline
        }
        contentItem: ColumnLayout {
            spacing: Theme.spacingXs
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                FitLine {
                    Layout.fillWidth: true
                    text: count.value
                    color: count.tone
                    baseSize: Theme.fontDisplay
                    minimumSize: Theme.fontSmall
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                }
                Rectangle {
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: Theme.radius
                    color: Theme.tint(count.tone, 0.14)
                    AppIcon { anchors.centerIn: parent; glyph: count.glyph; size: Theme.iconM; color: count.tone }
                }
            }
            Label {
                Layout.fillWidth: true
                text: count.label
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    // A figure with its label and an optional second line; tapping leads on.
    component MetricCard: AbstractButton {
        id: metric
        property string label
        property string value
        property string detail
        property string glyph
        property color tone: Theme.primary
        Layout.fillHeight: true
        Layout.minimumWidth: 0
        padding: Theme.spacingM
        Accessible.name: metric.label + ": " + metric.value
        background: Rectangle {
            radius: Theme.radiusCard
            color: metric.hovered ? Theme.pressedSurface : Theme.surface
            border.width: 1
            border.color: Theme.outline
        }
        contentItem: ColumnLayout {
            spacing: Theme.spacingXs
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                AppIcon { glyph: metric.glyph; size: Theme.iconS; color: metric.tone }
                Label {
                    Layout.fillWidth: true
                    text: metric.label
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            FitLine {
                Layout.fillWidth: true
                text: metric.value
                baseSize: Theme.fontTitle
                minimumSize: Theme.fontSmall
                font.bold: true
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                Layout.fillWidth: true
                visible: metric.detail.length > 0
                text: metric.detail
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item { Layout.fillHeight: true }
        }
    }

    // A bordered text button, the quieter sibling of FilledButton.
    component OutlineButton: Button {
        id: outline
        flat: true
        font.capitalization: Font.MixedCase
        font.bold: true
        Material.foreground: Theme.primary
        background: Rectangle {
            implicitHeight: 44
            radius: Theme.radius
            color: outline.hovered ? Theme.primaryTint : "transparent"
            border.width: 1
            border.color: Theme.outline
        }
    }

    Flickable {
        id: flick
        objectName: "dashboardContent"
        anchors.fill: parent
        // Always a little taller than the view, so it can be pulled down on short content.
        contentHeight: Math.max(height + 1, body.implicitHeight + Theme.spacingS + Theme.spacingXl)
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (flick.contentY < -page.pullThreshold) page.runSync()

        BusyIndicator {
            objectName: "dashboardPull"
            anchors.horizontalCenter: parent.horizontalCenter
            y: -height - Theme.spacingXs
            width: 32
            height: 32
            visible: flick.contentY < 0
            running: visible
            opacity: Math.min(1, -flick.contentY / page.pullThreshold)
        }

        ColumnLayout {
            id: body
            width: flick.width - 2 * Theme.pageMargin
            x: Theme.pageMargin
            y: Theme.spacingS
            spacing: Theme.spacing

            // Greeting, sync line and the sync button.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                spacing: Theme.spacingS
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "dashboardGreeting"
                        Layout.fillWidth: true
                        text: dash.greeting
                        font.pixelSize: Theme.fontHeadline
                        font.bold: true
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        objectName: "dashboardSyncLine"
                        Layout.fillWidth: true
                        text: dash.syncText
                        color: dash.syncPending ? Theme.caution : Theme.muted
                        font.pixelSize: Theme.fontSmall
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Item {
                    implicitWidth: 44
                    implicitHeight: 44
                    ToolButton {
                        id: syncButton
                        objectName: "dashboardSync"
                        anchors.centerIn: parent
                        enabled: !dash.syncing
                        icon.source: Theme.iconUrl("autorenew")
                        icon.color: Theme.foreground
                        opacity: dash.syncing ? 0 : 1
                        Accessible.name: L10n.t("dashboard.sync_now")
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: L10n.t("dashboard.sync_now")
                        onClicked: page.runSync()
                    }
                    BusyIndicator {
                        objectName: "dashboardSyncing"
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        visible: dash.syncing
                        running: dash.syncing
                    }
                    Rectangle {
                        objectName: "dashboardSyncBadge"
                        visible: !dash.syncing && dash.pendingCount > 0
                        anchors.top: parent.top
                        anchors.right: parent.right
                        width: Math.max(18, badgeText.implicitWidth + 8)
                        height: 18
                        radius: 9
                        color: Theme.primary
                        Label {
                            id: badgeText
                            anchors.centerIn: parent
                            text: dash.pendingBadge
                            color: Theme.primaryText
                            font.pixelSize: Theme.fontCaption
                            font.bold: true
                        }
                    }
                }
            }

            // The search of everything: a tap (or typing into it) opens the search palette.
            AbstractButton {
                id: searchBox
                objectName: "dashboardSearch"
                Layout.fillWidth: true
                implicitHeight: 44
                Accessible.name: L10n.t("search.everything")
                onClicked: SearchPalette.open("")
                Keys.onPressed: (event) => {
                    if (event.text.length > 0 && event.text.trim().length > 0 && !(event.modifiers & Qt.ControlModifier)) {
                        SearchPalette.open(event.text)
                        event.accepted = true
                    }
                }
                background: Rectangle {
                    radius: Theme.radiusMedium
                    color: searchBox.hovered ? Theme.pressedSurface : Theme.field
                    border.width: searchBox.activeFocus ? 2 : 0
                    border.color: Theme.primary
                }
                contentItem: RowLayout {
                    spacing: Theme.spacingXs
                    AppIcon { Layout.leftMargin: Theme.spacing; glyph: "search"; size: 19; color: Theme.muted }
                    Label {
                        Layout.fillWidth: true
                        text: L10n.t("search.hint")
                        color: Theme.muted
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        Layout.rightMargin: Theme.spacing
                        text: "Ctrl K"
                        color: Theme.muted
                        font.pixelSize: Theme.fontCaption
                    }
                }
            }

            GridLayout {
                Layout.fillWidth: true
                columns: page.wideRow ? 4 : 2
                rowSpacing: Theme.spacingS
                columnSpacing: Theme.spacingS
                CountCard {
                    objectName: "dashboardDueToday"
                    value: dash.dueTodayText
                    label: L10n.t("dashboard.tasks_due_today")
                    glyph: "schedule"
                    tone: Theme.blue
                    onClicked: HomeNav.toTasks()
                }
                CountCard {
                    objectName: "dashboardOverdue"
                    value: dash.overdueText
                    label: L10n.t("dashboard.overdue_tasks")
                    glyph: "warning"
                    tone: Theme.error
                    onClicked: HomeNav.toTasks()
                }
                CountCard {
                    objectName: "dashboardActiveProjects"
                    value: dash.activeProjectsText
                    label: L10n.t("dashboard.active_projects")
                    glyph: "folder"
                    tone: Theme.green
                    onClicked: HomeNav.toProjects()
                }
                CountCard {
                    objectName: "dashboardUnpaid"
                    value: dash.unpaidText
                    label: L10n.t("dashboard.unpaid_amount")
                    glyph: "payments"
                    tone: Theme.amber
                    onClicked: HomeNav.toFinance(3)
                }
            }

            GridLayout {
                id: figures
                Layout.fillWidth: true
                columns: page.wideRow ? 4 : 2
                rowSpacing: Theme.spacingS
                columnSpacing: Theme.spacingS

                Rectangle {
                    id: timerCard
                    objectName: "dashboardTimer"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    Layout.fillHeight: true
                    implicitHeight: timerRow.implicitHeight + 2 * Theme.spacingM
                    radius: Theme.radiusCard
                    color: Theme.surface
                    border.width: 1
                    border.color: TimerState.running ? Theme.tint(Theme.primary, 0.5) : Theme.outline

                    RowLayout {
                        id: timerRow
                        anchors.fill: parent
                        anchors.margins: Theme.spacingM
                        spacing: Theme.spacing
                        Rectangle {
                            implicitWidth: 44
                            implicitHeight: 44
                            radius: Theme.radius
                            color: TimerState.active && TimerState.paused ? Theme.tint(Theme.muted, 0.16)
                                                                           : Theme.primaryTint
                            AppIcon {
                                anchors.centerIn: parent
                                glyph: !TimerState.active ? "play_filled"
                                                          : (TimerState.running ? "timer" : "pause_circle")
                                size: Theme.icon
                                color: TimerState.active && TimerState.paused ? Theme.muted : Theme.primary
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "dashboardTimerTime"
                                Layout.fillWidth: true
                                text: TimerState.active ? TimerState.elapsedText : L10n.t("timer.title")
                                color: !TimerState.active ? Theme.foreground
                                                          : (TimerState.running ? Theme.primary : Theme.muted)
                                font.pixelSize: TimerState.active ? Theme.fontHeadline : Theme.fontBodyLarge
                                font.bold: true
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                objectName: "dashboardTimerTitle"
                                Layout.fillWidth: true
                                visible: TimerState.active
                                text: TimerState.title + (TimerState.paused ? Fmt.dot + L10n.t("timer.paused") : "")
                                color: Theme.muted
                                font.pixelSize: Theme.fontSmall
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        ToolButton {
                            objectName: "dashboardTimerPause"
                            visible: TimerState.active
                            icon.source: TimerState.running ? Theme.iconUrl("pause") : Theme.iconUrl("play")
                            icon.color: Theme.foreground
                            Accessible.name: TimerState.running ? L10n.t("timer.pause") : L10n.t("timer.resume")
                            ToolTip.visible: hovered
                            ToolTip.delay: 500
                            ToolTip.text: Accessible.name
                            onClicked: TimerState.running ? TimerState.pause() : TimerState.resume()
                        }
                        OutlineButton {
                            objectName: TimerState.active ? "dashboardTimerStop" : "dashboardTimerStart"
                            text: TimerState.active ? L10n.t("timer.stop") : L10n.t("timer.start")
                            onClicked: TimerState.active ? page.stopTimer() : page.startTimer()
                        }
                    }
                }

                MetricCard {
                    objectName: "dashboardIncome"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: L10n.t("dashboard.income_this_month")
                    value: dash.incomeText
                    glyph: "wallet"
                    tone: Theme.green
                    onClicked: HomeNav.toFinance(1)
                }
                MetricCard {
                    objectName: "dashboardHours"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: L10n.t("dashboard.hours_this_week")
                    value: dash.weekText
                    detail: dash.todayText
                    glyph: "clock"
                    onClicked: Nav.open(Route.Reports)
                }
            }

            // Retainers not invoiced this month.
            SectionHeader {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                visible: dash.retainerRows.length > 0
                title: L10n.t("dashboard.retainer_unbilled")
            }
            Repeater {
                model: dash.retainerRows
                delegate: ItemDelegate {
                    id: retainer
                    required property var modelData
                    objectName: "retainer-" + retainer.modelData.uuid
                    Layout.fillWidth: true
                    padding: Theme.spacing
                    onClicked: page.invoiceRetainer(retainer.modelData.uuid)
                    background: Rectangle {
                        radius: Theme.radiusCard
                        color: retainer.hovered ? Theme.pressedSurface : Theme.surface
                        border.width: 1
                        border.color: Theme.tint(Theme.amber, 0.45)
                    }
                    contentItem: RowLayout {
                        spacing: Theme.spacing
                        Rectangle {
                            implicitWidth: 38
                            implicitHeight: 38
                            radius: Theme.radius
                            color: Theme.tint(Theme.amber, 0.16)
                            AppIcon { anchors.centerIn: parent; glyph: "repeat"; size: Theme.iconM; color: Theme.caution }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: retainer.modelData.title
                                font.bold: true
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Label {
                                Layout.fillWidth: true
                                text: retainer.modelData.subtitle
                                color: Theme.amber
                                font.pixelSize: Theme.fontSmall
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        AppIcon { glyph: "chevron_right"; directional: true; size: Theme.iconM; color: Theme.muted }
                    }
                }
            }

            // Deadlines of the coming week.
            SectionHeader {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                title: L10n.t("dashboard.due_soon")
            }
            Label {
                objectName: "dashboardNoDue"
                Layout.fillWidth: true
                visible: dash.deadlineRows.length === 0
                text: L10n.t("dashboard.no_due") + " 🎉"
                color: Theme.muted
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            Rectangle {
                Layout.fillWidth: true
                visible: dash.deadlineRows.length > 0
                implicitHeight: deadlineColumn.implicitHeight
                radius: Theme.radiusCard
                color: Theme.surface
                border.width: 1
                border.color: Theme.outline
                clip: true
                Column {
                    id: deadlineColumn
                    width: parent.width
                    Repeater {
                        model: dash.deadlineRows
                        delegate: ItemDelegate {
                            id: deadline
                            required property var modelData
                            required property int index
                            readonly property color tone: deadline.modelData.overdue ? Theme.error : Theme.blue
                            objectName: "deadline-" + deadline.modelData.key
                            width: deadlineColumn.width
                            padding: Theme.spacing
                            onClicked: page.openDeadline(deadline.modelData.projectUuid, deadline.modelData.invoiceUuid)
                            background: Rectangle {
                                color: deadline.hovered ? Theme.hoverTint : "transparent"
                                Rectangle {
                                    visible: deadline.index > 0
                                    width: parent.width
                                    height: 1
                                    color: Theme.outline
                                }
                            }
                            contentItem: RowLayout {
                                spacing: Theme.spacing
                                Rectangle {
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    radius: Theme.radius
                                    color: Theme.tint(deadline.tone, 0.14)
                                    AppIcon { anchors.centerIn: parent; glyph: deadline.modelData.glyph; size: Theme.iconS; color: deadline.tone }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: deadline.modelData.title
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Label {
                                    text: deadline.modelData.date
                                    color: deadline.modelData.overdue ? Theme.error : Theme.muted
                                    font.pixelSize: Theme.fontSmall
                                }
                            }
                        }
                    }
                }
            }

            // Quick add.
            SectionHeader {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingS
                title: L10n.t("dashboard.quick_add")
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                OutlineButton {
                    objectName: "dashboardNewTask"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: L10n.t("tasks.new")
                    icon.source: Theme.iconUrl("add")
                    onClicked: page.newTask()
                }
                OutlineButton {
                    objectName: "dashboardQuickTimer"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: L10n.t("timer.start")
                    icon.source: Theme.iconUrl("timer")
                    onClicked: page.startTimer()
                }
            }
        }
    }
}
