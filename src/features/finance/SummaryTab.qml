pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The summary tab: this month's and this year's money as figure cards, what each client still
// owes with a ready payment reminder (a tap copies it, the chat button sends it), and six
// months of income.
Flickable {
    id: tab
    objectName: "summaryTab"
    readonly property alias model: summary
    readonly property alias chart: chart

    contentHeight: body.implicitHeight + Theme.spacingL + Theme.addButtonClearance / 2
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    FinanceSummaryModel { id: summary }

    component FigureCard: Rectangle {
        id: card
        property var figure: ({})
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: cardColumn.implicitHeight + 2 * Theme.spacing
        radius: Theme.radiusCard
        color: Theme.surface
        border.width: 1
        border.color: Theme.outline
        objectName: "figure-" + (figure.key || "")
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: Theme.spacing
            anchors.leftMargin: Theme.spacingM
            anchors.rightMargin: Theme.spacingM
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: card.figure.label || ""
                font.pixelSize: Theme.fontSmall
                color: Theme.muted
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            FitLine {
                objectName: "figureValue"
                Layout.fillWidth: true
                text: card.figure.value || ""
                baseSize: 17
                minimumSize: 11
                font.bold: true
                color: card.figure.color ? card.figure.color : Theme.foreground
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    ColumnLayout {
        id: body
        width: Math.min(tab.width - 2 * Theme.pageMargin, Theme.readingWidth)
        x: (tab.width - width) / 2
        y: Theme.spacing
        spacing: Theme.spacingS + 2

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS + 2
            FigureCard { figure: summary.figures[0] }
            FigureCard { figure: summary.figures[1] }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS + 2
            FigureCard { figure: summary.figures[2] }
            FigureCard { figure: summary.figures[3] }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS + 2
            FigureCard { figure: summary.figures[4] }
            FigureCard { figure: summary.figures[5] }
        }
        FigureCard { figure: summary.figures[6] }

        Rectangle {
            objectName: "receivablesCard"
            Layout.fillWidth: true
            implicitHeight: receivables.implicitHeight + 2 * Theme.spacingM
            radius: Theme.radiusCard
            color: Theme.surface
            border.width: 1
            border.color: Theme.outline

            ColumnLayout {
                id: receivables
                anchors.fill: parent
                anchors.margins: Theme.spacingM
                spacing: Theme.spacingS
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingS
                    Label {
                        text: L10n.t("finance.receivables")
                        font.bold: true
                        font.pixelSize: Theme.fontSubtitle
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: summary.receivables.length > 0
                        text: L10n.t("finance.receivables_hint")
                        font.pixelSize: Theme.fontCaption
                        color: Theme.muted
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                }
                Label {
                    objectName: "receivablesEmpty"
                    Layout.fillWidth: true
                    visible: summary.receivables.length === 0
                    text: L10n.t("finance.receivables_empty")
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: summary.receivables
                    delegate: CopyTap {
                        id: entry
                        required property var modelData
                        objectName: "receivable-" + modelData.key
                        Layout.fillWidth: true
                        copyText: modelData.reminder
                        implicitHeight: entryRow.implicitHeight + 2 * Theme.spacingS
                        RowLayout {
                            id: entryRow
                            anchors.fill: parent
                            anchors.margins: Theme.spacingS
                            spacing: Theme.spacing
                            Rectangle {
                                Layout.preferredWidth: 40
                                Layout.preferredHeight: 40
                                radius: Theme.radius
                                color: Theme.tint(entry.copied ? Theme.copied
                                                  : entry.modelData.late ? Theme.error : summary.colors.due, 0.16)
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: !entry.copied
                                    glyph: entry.modelData.late ? "notifications_active" : "clock"
                                    size: Theme.iconM
                                    color: entry.modelData.late ? Theme.error : summary.colors.lateBell
                                }
                                CopyTickIcon {
                                    anchors.centerIn: parent
                                    visible: entry.copied
                                    copied: entry.copied
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: entry.modelData.name
                                    font.bold: true
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "receivableLate"
                                    Layout.fillWidth: true
                                    text: entry.modelData.lateText
                                    font.pixelSize: Theme.fontSmall
                                    color: entry.modelData.late ? Theme.error : Theme.muted
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                }
                            }
                            Label {
                                objectName: "receivableAmount"
                                text: entry.modelData.amountText
                                font.bold: true
                            }
                            ToolButton {
                                objectName: "receivableChat"
                                visible: entry.modelData.canMessage
                                implicitWidth: 40
                                implicitHeight: 40
                                icon.source: Theme.iconUrl("chat")
                                icon.color: Theme.green
                                Accessible.name: L10n.t("clients.send_whatsapp")
                                ToolTip.visible: hovered
                                ToolTip.delay: 500
                                ToolTip.text: L10n.t("clients.send_whatsapp")
                                onClicked: Messaging.openWhatsapp(entry, entry.modelData.phone, entry.modelData.reminder)
                            }
                        }
                    }
                }
            }
        }

        MonthlyChart {
            id: chart
            Layout.fillWidth: true
            months: summary.months
            colors: summary.colors
            summary: summary
        }
    }
}
