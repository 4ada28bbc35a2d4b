pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A new or edited ledger rule. The fields bind to LedgerRuleForm, which holds the rule of
// saving and runs the scheduler afterwards. Result: the saved rule's uuid.
AppSheet {
    id: sheet
    objectName: "ledgerRuleSheet"
    property string ruleUuid
    readonly property alias form: form

    title: form.isNew ? L10n.t("ledger.new_rule") : L10n.t("ledger.edit_rule_title")
    scrollable: true
    onOpened: if (form.isNew) titleField.forceActiveFocus()

    LedgerRuleForm {
        id: form
        uuid: sheet.ruleUuid
        onSaved: (uuid) => sheet.finish(uuid)
        onErrorChanged: if (error.length > 0) Sheets.showSnack(titleField, L10n.t(error))
    }

    SheetTabs {
        objectName: "ledgerRuleKind"
        width: parent.width
        labels: [L10n.t("ledger.kind_expense"), L10n.t("ledger.kind_income")]
        currentIndex: form.kindIndex
        onSelected: (index) => form.kindIndex = index
    }

    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("ledger.entry_title") }
    TextField {
        id: titleField
        objectName: "ledgerRuleTitleField"
        width: parent.width
        text: form.title
        onTextEdited: form.title = text
        selectByMouse: true
        LayoutMirroring.enabled: false
        horizontalAlignment: (length === 0 ? L10n.rtl : Ui.isRightToLeft(text)) ? TextInput.AlignRight : TextInput.AlignLeft
    }

    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("ledger.usual_amount") + " (" + L10n.t("common.toman") + ")" }
    MoneyField {
        objectName: "ledgerRuleAmount"
        width: parent.width
        amount: Fmt.moneyParse(form.amountText)
        onTextChanged: form.amountText = text
    }
    Hint { text: L10n.t("ledger.usual_amount_hint") }

    GridLayout {
        width: parent.width
        columns: 2
        columnSpacing: Theme.spacing
        rowSpacing: 0
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("ledger.day_of_month") }
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("finance.category") }
        OptionPicker {
            objectName: "ledgerRuleDay"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: L10n.t("ledger.day_of_month")
            value: form.dayOfMonth
            options: form.dayOptions()
            label: function(o) { return form.dayLabel(o) }
            onPicked: (value) => form.dayOfMonth = value
        }
        OptionPicker {
            objectName: "ledgerRuleCategory"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: L10n.t("finance.category")
            value: form.category
            options: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]
            label: function(o) { return form.categoryLabels[o] }
            onPicked: (value) => form.category = value
        }

        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("ledger.start_month") }
        FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; topPadding: Theme.spacingS; text: L10n.t("ledger.end_month") }
        FieldBox {
            objectName: "ledgerRuleStart"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: form.startDateText
            onClicked: Sheets.pickDate(titleField, form.startDate, function(date) {
                if (date !== undefined && date !== null && sheet) form.startDate = date
            })
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 0
            FieldBox {
                objectName: "ledgerRuleEnd"
                Layout.fillWidth: true
                text: form.endDateText
                onClicked: Sheets.pickDate(titleField, form.endPickerDate, function(date) {
                    if (date !== undefined && date !== null && sheet) form.endDate = date
                })
            }
            ToolButton {
                objectName: "ledgerRuleClearEnd"
                visible: form.hasEnd
                icon.source: Theme.iconUrl("clear")
                Accessible.name: L10n.t("ledger.clear_end")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("ledger.clear_end")
                onClicked: form.clearEnd()
            }
        }
    }
    Hint { text: L10n.t("ledger.end_hint") }

    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("ledger.remind_label") }
    OptionPicker {
        objectName: "ledgerRuleRemind"
        width: parent.width
        title: L10n.t("ledger.remind_label")
        value: form.remindDays
        options: form.remindOptions
        label: function(o) { return form.remindLabel(o) }
        onPicked: (value) => form.remindDays = value
    }

    FieldLabel { width: parent.width; topPadding: Theme.spacingS; text: L10n.t("timer.note") }
    TextArea {
        id: noteField
        objectName: "ledgerRuleNote"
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
        objectName: "ledgerRuleSave"
        width: parent.width
        text: L10n.t("common.save")
        enabled: !form.busy
        onClicked: form.save()
    }

    component Hint: Label {
        width: parent ? parent.width : 0
        topPadding: Theme.spacingXs
        color: Theme.muted
        font.pixelSize: Theme.fontSmall
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }
}
