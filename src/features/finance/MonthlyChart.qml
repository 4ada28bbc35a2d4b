pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// Six months of income as bars, oldest first in the reading direction, each captioned with
// its compact amount. Tapping a column selects it (again: clears); a long press selects the
// column under the finger while it moves. The header shows the selected month's figures.
Rectangle {
    id: chart
    objectName: "monthlyChart"
    property var months: []
    property var colors: ({})
    // Answers which column lies under a point.
    property FinanceSummaryModel summary
    // The selected column, -1 for none; lost when the tab is built anew.
    property int selected: -1
    readonly property real barArea: 156
    readonly property var selectedMonth: selected >= 0 && selected < months.length ? months[selected] : null

    implicitHeight: layout.implicitHeight + 2 * Theme.spacingM
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    function toggle(index) { chart.selected = chart.selected === index ? -1 : index }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: Theme.spacingM
        spacing: Theme.spacing

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(plain.implicitHeight, panel.implicitHeight)

            ColumnLayout {
                id: plain
                objectName: "chartTitle"
                width: parent.width
                spacing: 2
                opacity: chart.selectedMonth ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: Theme.durationShort } }
                Label {
                    Layout.fillWidth: true
                    text: L10n.t("finance.monthly_chart")
                    font.bold: true
                    font.pixelSize: Theme.fontSubtitle
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    Layout.fillWidth: true
                    text: L10n.t("finance.chart_hint")
                    font.pixelSize: Theme.fontCaption
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
            }

            Rectangle {
                id: panel
                objectName: "chartSelection"
                width: parent.width
                implicitHeight: panelColumn.implicitHeight + 2 * Theme.spacingS
                radius: Theme.radius
                color: Theme.primaryTint
                opacity: chart.selectedMonth ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: Theme.durationShort } }
                ColumnLayout {
                    id: panelColumn
                    anchors.fill: parent
                    anchors.margins: Theme.spacingS
                    anchors.leftMargin: Theme.spacing
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: chart.selectedMonth ? chart.selectedMonth.label : ""
                            font.bold: true
                            horizontalAlignment: Text.AlignLeft
                        }
                        ToolButton {
                            objectName: "chartClear"
                            implicitWidth: 32
                            implicitHeight: 32
                            icon.source: Theme.iconUrl("close")
                            icon.width: Theme.iconS
                            icon.height: Theme.iconS
                            Accessible.name: L10n.t("common.close")
                            onClicked: chart.selected = -1
                        }
                    }
                    FigureRow {
                        Layout.fillWidth: true
                        figures: {
                            const m = chart.selectedMonth
                            if (!m) return []
                            const out = [{ label: L10n.t("finance.total_income"), value: m.incomeText, color: chart.colors.income }]
                            if (m.hasExpenses) {
                                out.push({ label: L10n.t("finance.tab_expenses"), value: m.expensesText, color: chart.colors.expense })
                                out.push({ label: L10n.t("reports.net"), value: m.netText, color: Theme.foreground })
                            }
                            out.push({ label: L10n.t("finance.receipts_count"), value: m.receiptsText, color: Theme.foreground })
                            return out
                        }
                    }
                }
            }
        }

        Item {
            id: plot
            objectName: "chartPlot"
            Layout.fillWidth: true
            Layout.preferredHeight: chart.barArea + 2 * 18

            RowLayout {
                id: columns
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                spacing: 0
                Repeater {
                    model: chart.months
                    delegate: Item {
                        id: column
                        required property var modelData
                        required property int index
                        objectName: "chartColumn-" + index
                        readonly property bool isSelected: chart.selected === index
                        readonly property bool dimmed: chart.selected >= 0 && !isSelected
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        Rectangle {
                            id: bar
                            objectName: "chartBar"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: monthLabel.top
                            anchors.bottomMargin: 4
                            width: Math.min(34, column.width * 0.56)
                            height: Math.max(2, (chart.barArea - 22) * column.modelData.fraction)
                            Behavior on height { NumberAnimation { duration: Theme.durationShort } }
                            radius: Math.min(8, width / 3)
                            gradient: Gradient {
                                GradientStop { position: 0; color: Theme.tint(Theme.primary, column.dimmed ? 0.2 : 0.65) }
                                GradientStop { position: 1; color: Theme.tint(Theme.primary, column.dimmed ? 0.3 : 1.0) }
                            }
                            // Only the top corners are round.
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: Math.min(parent.height, parent.radius)
                                color: Theme.tint(Theme.primary, column.dimmed ? 0.3 : 1.0)
                            }
                        }
                        Label {
                            objectName: "chartCaption"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: bar.top
                            anchors.bottomMargin: 2
                            visible: text.length > 0
                            text: column.modelData.caption
                            font.pixelSize: 10
                            height: 14
                            color: column.isSelected ? Theme.primary : Theme.muted
                        }
                        Label {
                            id: monthLabel
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: column.modelData.label
                            font.pixelSize: Theme.fontCaption
                            font.bold: column.isSelected
                            color: column.isSelected ? Theme.primary : Theme.muted
                        }
                    }
                }
            }

            MouseArea {
                id: touch
                objectName: "chartTouch"
                anchors.fill: parent
                property bool holding: false
                function columnUnder(x) { return chart.summary ? chart.summary.columnAt(x, plot.width, L10n.rtl) : -1 }
                onClicked: (mouse) => { if (!touch.holding) chart.toggle(touch.columnUnder(mouse.x)) }
                onPressAndHold: (mouse) => { touch.holding = true; chart.selected = touch.columnUnder(mouse.x) }
                onPositionChanged: (mouse) => { if (touch.holding) chart.selected = touch.columnUnder(mouse.x) }
                onReleased: touch.holding = false
                onCanceled: touch.holding = false
            }
        }
    }
}
