pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The finance filter as a collapsible card: period chips (with the two dates of a custom
// period), status chips, client and project pickers. The same filter narrows the invoices,
// incomes and expenses tabs. A selection the bar no longer finds (a deleted client, a project
// of another client) shows as "all" and is stored so after the frame.
FilterCard {
    id: bar
    objectName: "financeFilterBar"
    activeCount: FinanceFilter.activeCount
    onClear: FinanceFilter.clear()

    FinanceFilterBarModel {
        id: choices
        onChanged: if (choices.needsCorrection) correction.restart()
        Component.onCompleted: if (choices.needsCorrection) correction.restart()
    }
    // After the frame, and once for a burst of changes.
    Timer { id: correction; interval: 0; onTriggered: choices.correct() }

    component Chip: AbstractButton {
        id: chip
        property color tone: Theme.primary
        property bool selected: false
        property bool tinted: false  // a tint of its colour even when not selected
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        font.pixelSize: Theme.fontSmall
        font.bold: selected
        contentItem: RowLayout {
            spacing: 4
            AppIcon {
                visible: chip.selected
                glyph: "check"
                size: Theme.iconXs
                color: chip.tone
            }
            Label {
                text: chip.text
                font: chip.font
                color: chip.selected ? chip.tone : Theme.foreground
            }
        }
        background: Rectangle {
            radius: height / 2
            color: chip.selected || chip.tinted ? Theme.tint(chip.tone, chip.selected ? 0.28 : 0.16)
                 : chip.hovered ? Theme.hoverTint : "transparent"
            border.width: chip.visualFocus ? 2 : 1
            border.color: chip.selected || chip.visualFocus ? chip.tone : Theme.outline
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingS

        FieldLabel { text: L10n.t("reports.period") }
        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            Repeater {
                model: choices.periodChips
                delegate: Chip {
                    required property var modelData
                    objectName: "financePeriod-" + modelData.value
                    text: modelData.label
                    selected: modelData.selected
                    onClicked: FinanceFilter.setPeriod(modelData.value)
                }
            }
        }
        RowLayout {
            visible: choices.custom
            Layout.fillWidth: true
            spacing: Theme.spacingS
            FieldBox {
                objectName: "financeFrom"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: choices.fromText
                onClicked: Sheets.pickDate(bar, FinanceFilter.customStart, function(d) {
                    if (d !== undefined && d !== null) FinanceFilter.setCustomStart(d)
                })
            }
            FieldBox {
                objectName: "financeTo"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: choices.toText
                onClicked: Sheets.pickDate(bar, FinanceFilter.customEnd, function(d) {
                    if (d !== undefined && d !== null) FinanceFilter.setCustomEnd(d)
                })
            }
        }

        FieldLabel { text: L10n.t("finance.filter_status") }
        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            Repeater {
                model: choices.statusChips
                delegate: Chip {
                    required property var modelData
                    objectName: "financeStatus-" + modelData.value
                    text: modelData.label
                    tone: modelData.color
                    tinted: true
                    selected: modelData.selected
                    onClicked: FinanceFilter.toggleStatus(modelData.value)
                }
            }
        }

        FieldLabel { text: L10n.t("reports.client") }
        SearchablePicker {
            objectName: "financeClient"
            Layout.fillWidth: true
            title: L10n.t("reports.client")
            options: choices.clientOptions
            selected: choices.selectedClient
            onPicked: (value) => FinanceFilter.setClient(value)
        }
        FieldLabel { text: L10n.t("reports.project") }
        SearchablePicker {
            objectName: "financeProject"
            Layout.fillWidth: true
            title: L10n.t("reports.project")
            options: choices.projectOptions
            selected: choices.selectedProject
            onPicked: (value) => FinanceFilter.setProject(value)
        }
    }
}
