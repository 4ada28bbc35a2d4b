pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The work of a period: tasks finished, time tracked, income and expenses, optionally for one
// client or project; copied as text or exported as PDF or CSV. A page for the root navigator
// (Route.Reports).
ScreenPage {
    id: page
    objectName: "reportsScreen"
    namePrefix: "reports"
    title: L10n.t("reports.title")
    searchable: false
    canAdd: false

    ReportsModel { id: report }
    readonly property alias report: report

    actions: [
        CopyIconButton {
            objectName: "reportsCopy"
            tooltip: L10n.t("reports.copy")
            copyText: function() { return report.summaryText() }
        },
        PdfExportButton {
            objectName: "reportsExport"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            action: function() { page.showExportOptions() }
        }
    ]

    // The options sheet; choosing a format closes it and exports.
    function showExportOptions() {
        return Sheets.showAppSheet(page, exportOptions, {}, function(format) {
            if (format !== undefined && page) report.exportAs(page, format)
        })
    }

    Component {
        id: exportOptions
        AppSheet {
            id: sheet
            objectName: "reportsExportSheet"
            title: L10n.t("reports.export_options")
            scrollable: true
            OptionSwitch {
                objectName: "optTaskTime"
                title: L10n.t("reports.opt_task_time")
                subtitle: L10n.t("reports.opt_task_time_sub")
                checked: report.optTaskTime
                onToggled: report.optTaskTime = checked
            }
            OptionSwitch {
                objectName: "optTotalTime"
                title: L10n.t("reports.opt_total_time")
                checked: report.optTotalTime
                onToggled: report.optTotalTime = checked
            }
            OptionSwitch {
                objectName: "optIncome"
                title: L10n.t("reports.opt_income")
                subtitle: L10n.t("reports.opt_income_sub")
                checked: report.optIncome
                onToggled: report.optIncome = checked
            }
            Item { width: 1; height: Theme.spacingS }
            ExportFormatButtons {
                width: parent.width
                onSelected: (format) => sheet.finish(format)
            }
        }
    }

    component OptionSwitch: AbstractButton {
        id: option
        property string title
        property string subtitle
        width: parent ? parent.width : 0
        checkable: true
        padding: Theme.spacingXs
        contentItem: RowLayout {
            spacing: Theme.spacingM
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: option.title
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: option.subtitle.length > 0
                    text: option.subtitle
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
            }
            Switch {
                checked: option.checked
                onToggled: {
                    option.toggle()
                    option.toggled()
                }
                Accessible.name: option.title
            }
        }
        background: Rectangle { color: option.hovered ? Theme.hoverTint : "transparent"; radius: Theme.radius }
    }

    component Figure: Rectangle {
        id: figure
        property string label
        property string value
        property color valueColor: Theme.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: figureColumn.implicitHeight + 2 * Theme.spacingM
        radius: Theme.radiusCard
        color: Theme.surface
        border.width: 1
        border.color: Theme.outline
        ColumnLayout {
            id: figureColumn
            anchors.fill: parent
            anchors.margins: Theme.spacingM
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: figure.label
                color: Theme.muted
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            FitLine {
                Layout.fillWidth: true
                text: figure.value
                color: figure.valueColor
                baseSize: Theme.fontTitle
                minimumSize: Theme.fontSmall
                font.bold: true
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    // One row of a section: icon, title and subtitle, and the figure at the end.
    component ReportRow: Rectangle {
        id: row
        property string glyph
        property color glyphColor: Theme.primary
        property string title
        property string subtitle
        property string trailing
        property color trailingColor: Theme.foreground
        Layout.fillWidth: true
        implicitHeight: rowLayout.implicitHeight + 2 * Theme.spacingS
        radius: Theme.radius
        color: Theme.surface
        RowLayout {
            id: rowLayout
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingM
            anchors.rightMargin: Theme.spacingM
            spacing: Theme.spacingM
            AppIcon { glyph: row.glyph; size: Theme.iconM; color: row.glyphColor }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: row.title
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: row.subtitle
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Label {
                visible: row.trailing.length > 0
                text: row.trailing
                color: row.trailingColor
                font.bold: true
            }
        }
    }

    component Hint: Label {
        Layout.fillWidth: true
        color: Theme.muted
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    Flickable {
        id: flick
        objectName: "reportsContent"
        anchors.fill: parent
        contentHeight: body.implicitHeight + 2 * Theme.spacingL
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            width: Math.min(flick.width - 2 * Theme.pageMargin, Theme.readingWidth)
            x: (flick.width - width) / 2
            y: Theme.spacingS
            spacing: Theme.spacing

            FilterCard {
                objectName: "reportsFilters"
                Layout.fillWidth: true
                expanded: true
                activeCount: report.activeFilters
                onClear: report.clearFilters()

                ColumnLayout {
                    width: parent.width
                    spacing: Theme.spacingS
                    FieldLabel { text: L10n.t("reports.period") }
                    SheetTabs {
                        objectName: "reportsPeriod"
                        Layout.fillWidth: true
                        labels: [L10n.t("common.today"), L10n.t("reports.this_month"),
                                 L10n.t("reports.this_year"), L10n.t("reports.custom")]
                        currentIndex: report.period
                        onSelected: (index) => report.period = index
                    }
                    RowLayout {
                        visible: report.period === ReportsModel.Custom
                        Layout.fillWidth: true
                        spacing: Theme.spacingS
                        DateField {
                            objectName: "reportsFrom"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            context: page
                            date: report.fromDate
                            text: report.fromLabel
                            onPicked: (day) => report.setFromDate(day)
                        }
                        DateField {
                            objectName: "reportsTo"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            context: page
                            date: report.toDate
                            text: report.toLabel
                            onPicked: (day) => report.setToDate(day)
                        }
                    }
                    FieldLabel { text: L10n.t("reports.client") }
                    SearchablePicker {
                        objectName: "reportsClient"
                        Layout.fillWidth: true
                        title: L10n.t("reports.client")
                        options: report.clientOptions
                        selected: report.clientUuid
                        onPicked: (value) => report.setClient(value)
                    }
                    FieldLabel { text: L10n.t("reports.project") }
                    SearchablePicker {
                        objectName: "reportsProject"
                        Layout.fillWidth: true
                        title: L10n.t("reports.project")
                        options: report.projectOptions
                        selected: report.projectUuid
                        onPicked: (value) => report.setProject(value)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS
                Figure {
                    objectName: "reportsTasksDone"
                    label: L10n.t("reports.tasks_done")
                    value: report.tasksDoneText
                }
                Figure {
                    objectName: "reportsTracked"
                    label: L10n.t("reports.tracked_time")
                    value: report.trackedText
                }
            }
            Figure {
                objectName: "reportsIncome"
                label: L10n.t("reports.income")
                value: report.incomeText
                valueColor: Theme.green
            }
            RowLayout {
                Layout.fillWidth: true
                visible: report.showExpenses
                spacing: Theme.spacingS
                Figure {
                    objectName: "reportsExpenses"
                    label: L10n.t("finance.total_expenses")
                    value: report.expensesText
                }
                Figure {
                    objectName: "reportsNet"
                    label: L10n.t("reports.net")
                    value: report.netText
                }
            }
            Figure {
                objectName: "reportsHourly"
                visible: report.showHourly
                label: L10n.t("reports.hourly_value")
                value: report.hourlyText
            }

            SectionHeader { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; title: L10n.t("reports.tasks_done") }
            Hint { objectName: "reportsNoTasks"; visible: report.taskRows.length === 0; text: L10n.t("reports.no_tasks") }
            Repeater {
                model: report.taskRows
                delegate: ReportRow {
                    required property var modelData
                    objectName: "reportTask-" + modelData.uuid
                    glyph: "check_circle"
                    glyphColor: Theme.green
                    title: modelData.title
                    subtitle: modelData.subtitle
                    trailing: modelData.date
                    trailingColor: Theme.muted
                }
            }

            SectionHeader { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; title: L10n.t("reports.time_entries") }
            Hint { objectName: "reportsNoTime"; visible: report.entryRows.length === 0; text: L10n.t("reports.no_time") }
            Repeater {
                model: report.entryRows
                delegate: ReportRow {
                    required property var modelData
                    objectName: "reportEntry-" + modelData.uuid
                    glyph: "clock"
                    title: modelData.title
                    subtitle: modelData.date
                    trailing: modelData.duration
                    trailingColor: Theme.primary
                }
            }

            SectionHeader { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; title: L10n.t("reports.income") }
            Hint { objectName: "reportsNoIncome"; visible: report.paymentRows.length === 0; text: L10n.t("reports.no_income") }
            Repeater {
                model: report.paymentRows
                delegate: ReportRow {
                    required property var modelData
                    objectName: "reportPayment-" + modelData.uuid
                    glyph: modelData.transfer ? "split" : "payments"
                    glyphColor: modelData.negative ? Theme.amber : Theme.green
                    title: modelData.title
                    subtitle: modelData.date
                    trailing: modelData.amount
                    trailingColor: modelData.negative ? Theme.amber : Theme.green
                }
            }
        }
    }
}
