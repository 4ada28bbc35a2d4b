pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// Time tracked in another program, brought in from its CSV export. ImportSheetModel reads the
// file, matches the names and counts what would be created; nothing is written before Confirm.
// Result: the message of the finished import (the opener offers undo with it).
AppSheet {
    id: sheet
    objectName: "importSheet"
    title: L10n.t("import.title")
    scrollable: true
    readonly property alias model: importModel

    ImportSheetModel {
        id: importModel
        onApplied: (message) => sheet.finish(message)
        onFailed: (message) => Sheets.showSnack(sheet.contentItem, message)
    }
    onAboutToHide: importModel.sheetClosed()

    Label {
        width: parent.width
        text: L10n.t("import.intro")
        color: Theme.muted
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    Button {
        objectName: "importChooseFile"
        width: parent.width
        text: importModel.hasFile ? importModel.fileName : L10n.t("import.choose_file")
        icon.source: Theme.iconUrl("file")
        font.capitalization: Font.MixedCase
        onClicked: importModel.chooseFile()
    }

    FieldLabel {
        width: parent.width
        visible: importModel.hasFile
        text: L10n.t("import.format")
    }
    OptionPicker {
        objectName: "importFormat"
        width: parent.width
        visible: importModel.hasFile
        title: L10n.t("import.format")
        options: [0, 1, 2, 3]
        value: importModel.formatIndex
        label: function(i) { return importModel.formatLabels[i] || "" }
        onPicked: (value) => importModel.formatIndex = value
    }

    Column {
        objectName: "importMapping"
        width: parent.width
        visible: importModel.mappingVisible
        spacing: Theme.spacingXs
        FieldLabel { width: parent.width; text: L10n.t("import.mapping") }
        Repeater {
            model: importModel.mappingRows
            delegate: RowLayout {
                id: mapRow
                required property var modelData
                width: parent ? parent.width : 0
                spacing: Theme.spacingS
                Label {
                    Layout.preferredWidth: parent.width * 0.4
                    text: mapRow.modelData.label
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                OptionPicker {
                    objectName: "importColumn-" + mapRow.modelData.field
                    Layout.fillWidth: true
                    title: mapRow.modelData.label
                    options: importModel.columnOptions
                    value: mapRow.modelData.column
                    label: function(c) { return c < 0 ? L10n.t("common.none") : (importModel.columns[c] || "") }
                    onPicked: (value) => importModel.setColumn(mapRow.modelData.field, value)
                }
            }
        }
    }

    FieldLabel {
        width: parent.width
        visible: importModel.hasFile
        text: L10n.t("import.toman_rate")
    }
    TextField {
        objectName: "importTomanRate"
        width: parent.width
        visible: importModel.hasFile
        text: importModel.tomanRate
        onTextEdited: importModel.tomanRate = text
        placeholderText: L10n.t("import.toman_rate_hint")
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        LayoutMirroring.enabled: false
        horizontalAlignment: L10n.rtl ? TextInput.AlignRight : TextInput.AlignLeft
    }
    Label {
        objectName: "importTomanRateError"
        width: parent.width
        visible: text.length > 0
        text: importModel.tomanRateError
        color: Theme.error
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    ProgressBar {
        objectName: "importProgress"
        width: parent.width
        visible: importModel.busy
        value: importModel.progress
    }
    Label {
        objectName: "importProblem"
        width: parent.width
        visible: text.length > 0 && !importModel.busy
        text: importModel.problem
        color: Theme.error
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    Column {
        objectName: "importSummary"
        width: parent.width
        visible: importModel.summary.length > 0 && !importModel.busy
        spacing: Theme.spacingXs
        SectionHeader { width: parent.width; title: L10n.t("import.preview") }
        Repeater {
            model: importModel.summary
            delegate: RowLayout {
                id: summaryRow
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                spacing: Theme.spacingS
                Label {
                    Layout.fillWidth: true
                    text: summaryRow.modelData.label
                    font.bold: true
                    horizontalAlignment: Text.AlignLeft
                }
                Label { objectName: "importCreated-" + summaryRow.index; text: summaryRow.modelData.created }
                Label { text: summaryRow.modelData.existing; color: Theme.muted }
            }
        }
        Label {
            objectName: "importEntries"
            width: parent.width
            text: importModel.entriesText
            font.bold: true
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            width: parent.width
            text: importModel.totalTimeText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "importAmount"
            width: parent.width
            visible: text.length > 0
            text: importModel.amountText
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            width: parent.width
            visible: importModel.rateHint
            text: L10n.t("import.rate_hint")
            color: Theme.muted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            objectName: "importExisting"
            width: parent.width
            visible: text.length > 0
            text: importModel.existingText
            color: Theme.muted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }

    Column {
        objectName: "importBadRows"
        width: parent.width
        visible: importModel.badRowCount > 0 && !importModel.busy
        spacing: Theme.spacingXs
        SectionHeader { width: parent.width; title: importModel.badRowsTitle }
        Repeater {
            model: importModel.badRows
            delegate: Label {
                id: badRow
                required property var modelData
                objectName: "importBadRow-" + modelData.line
                width: parent ? parent.width : 0
                text: modelData.text
                color: Theme.muted
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    RowLayout {
        width: parent.width
        spacing: Theme.spacingS
        Item { Layout.fillWidth: true }
        Button {
            objectName: "importCancel"
            text: L10n.t("common.cancel")
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: sheet.dismiss()
        }
        FilledButton {
            objectName: "importConfirm"
            text: L10n.t("import.confirm")
            enabled: importModel.ready
            onClicked: importModel.confirm()
        }
    }
}
