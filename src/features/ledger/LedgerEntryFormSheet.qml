pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new or edited ledger entry. The fields bind to LedgerEntryForm, which holds the rule of
// saving. Result: the saved uuid, or { editRule: uuid } when the user goes on to the entry's
// rule.
AppSheet {
    id: sheet
    objectName: "ledgerEntrySheet"
    property string entryUuid
    property var presetDate: null
    readonly property alias form: form

    title: form.isNew ? L10n.t("ledger.new_entry") : L10n.t("ledger.edit_entry")
    scrollable: true
    onOpened: if (form.isNew) titleField.forceActiveFocus()

    LedgerEntryForm {
        id: form
        uuid: sheet.entryUuid
        presetDate: sheet.presetDate ? sheet.presetDate : new Date(NaN)
        onSaved: (uuid) => sheet.finish(uuid)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(titleField, L10n.t(error))
    }

    SheetTabs {
        objectName: "ledgerEntryKind"
        width: parent.width
        labels: [L10n.t("ledger.kind_expense"), L10n.t("ledger.kind_income")]
        currentIndex: form.kindIndex
        onSelected: (index) => form.kindIndex = index
    }

    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("ledger.entry_title") }
    TextField {
        id: titleField
        objectName: "ledgerEntryTitleField"
        width: parent.width
        text: form.title
        onTextEdited: form.title = text
        selectByMouse: true
        LayoutMirroring.enabled: false
        horizontalAlignment: (length === 0 ? L10n.rtl : Ui.isRightToLeft(text)) ? TextInput.AlignRight : TextInput.AlignLeft
    }

    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("finance.amount") + " (" + L10n.t("common.toman") + ")" }
    MoneyField {
        objectName: "ledgerEntryAmount"
        width: parent.width
        amount: Fmt.moneyParse(form.amountText)
        onTextChanged: form.amountText = text
    }

    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: Theme.spacing
        rowSpacing: 0
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("finance.date") }
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("finance.category") }
        DateField {
            objectName: "ledgerEntryDate"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            context: titleField
            date: form.date
            text: form.dateText
            onPicked: (day) => form.date = day
        }
        OptionPicker {
            objectName: "ledgerEntryCategory"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: L10n.t("finance.category")
            value: form.category
            options: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]
            label: function(o) { return form.categoryLabels[o] }
            onPicked: (value) => form.category = value
        }
    }

    LedgerSwitchRow {
        objectName: "ledgerEntryPaid"
        width: parent.width
        title: L10n.t("ledger.paid")
        subtitle: L10n.t("ledger.paid_sub")
        // A repeating entry becomes a rule; its entries start unpaid.
        enabled: !form.repeatMonthly
        checked: form.paid
        onToggled: form.paid = checked
    }
    LedgerSwitchRow {
        objectName: "ledgerEntryRepeat"
        visible: form.isNew
        width: parent.width
        title: L10n.t("ledger.repeat_monthly")
        subtitle: form.repeatSubtitle
        checked: form.repeatMonthly
        onToggled: form.repeatMonthly = checked
    }

    Rectangle {
        objectName: "ledgerEntryRuleNote"
        visible: form.ruleUuid.length > 0
        width: parent.width
        implicitHeight: ruleRow.implicitHeight + 2 * Theme.spacingS
        radius: Theme.radius
        color: Theme.primaryTint
        RowLayout {
            id: ruleRow
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing
            anchors.rightMargin: Theme.spacingXs
            spacing: Theme.spacingS
            AppIcon { glyph: "autorenew"; size: Theme.iconS; color: Theme.primary }
            Label {
                Layout.fillWidth: true
                text: L10n.t("ledger.part_of_rule")
                font.pixelSize: Theme.fontSmall
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "ledgerEntryEditRule"
                flat: true
                text: L10n.t("ledger.edit_rule")
                font.capitalization: Font.MixedCase
                font.bold: true
                topInset: 0
                bottomInset: 0
                onClicked: sheet.finish({ editRule: form.ruleUuid })
            }
        }
    }

    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("timer.note") }
    TextArea {
        id: noteField
        objectName: "ledgerEntryNote"
        width: parent.width
        height: Math.max(implicitHeight, 2 * noteMetrics.lineSpacing + topPadding + bottomPadding)
        text: form.note
        onTextChanged: form.note = text
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
        FontMetrics { id: noteMetrics; font: noteField.font }
    }

    Item { width: 1; height: Theme.spacingS }
    FilledButton {
        objectName: "ledgerEntrySave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }
}
