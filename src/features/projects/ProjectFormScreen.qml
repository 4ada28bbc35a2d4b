pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// A new project (empty projectUuid) or an edited one, as a page. The fields bind to
// ProjectForm, which holds every rule; the page pops itself once the project is saved.
Page {
    id: page
    objectName: "projectFormScreen"
    property int route: -1
    property string projectUuid
    readonly property alias form: form
    readonly property bool showsBack: StackView.index > 0
    readonly property string toman: " (" + L10n.t("common.toman") + ")"

    title: form.isNew ? L10n.t("projects.new") : L10n.t("projects.edit")

    function back() {
        if (page.StackView.view) page.StackView.view.pop()
    }
    function pickTemplate() {
        sheets.pickProjectTemplate(page, function(uuid) { if (uuid && page) form.applyTemplate(uuid) })
    }
    function addClient() {
        sheets.showClientForm(page, "", function(uuid) { if (uuid && page) form.clientUuid = uuid })
    }
    function pickDate(current, apply) {
        Sheets.pickDate(page, current, function(date) { if (date !== undefined && page) apply(date) })
    }

    ProjectSheets { id: sheets }
    ProjectForm {
        id: form
        uuid: page.projectUuid
        onSaved: page.back()
        onErrorChanged: if (error.length > 0) Sheets.showSnack(page, L10n.t(error))
        onClosingConfirmationNeeded: (message) => Sheets.confirm(page, message, L10n.t("common.save"), false,
                                                                  function(ok) { if (ok && page) form.save() })
        onTemplateApplied: (name) => {
            // The fields keep their own text while typed in; a template writes them anew.
            budgetField.setAmount(Fmt.moneyParse(form.budgetAmountText))
            rateField.setAmount(Fmt.moneyParse(form.hourlyRateText))
            feeField.setAmount(Fmt.moneyParse(form.monthlyFeeText))
            extraFeeField.setAmount(Fmt.moneyParse(form.extraRevisionFeeText))
            prepaymentField.text = form.prepaymentText
            revisionsField.text = form.revisionsText
            descriptionField.text = form.description
            scopeField.text = form.scope
            Sheets.showSnack(page, L10n.t("projects.template_applied", { name: name }))
        }
    }

    Keys.onEscapePressed: page.back()
    Shortcut {
        sequences: ["Alt+Left", "Back"]
        enabled: page.StackView.status === StackView.Active
        onActivated: page.back()
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        implicitHeight: Theme.toolBarHeight
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingXs
            anchors.rightMargin: Theme.spacingXs
            spacing: Theme.spacingXs
            ToolButton {
                objectName: "projectFormBack"
                visible: page.showsBack
                Accessible.name: L10n.t("common.back")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("common.back")
                onClicked: page.back()
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: "chevron_left"
                        directional: true
                    }
                }
            }
            Label {
                objectName: "projectFormTitle"
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ToolButton {
                objectName: "projectFromTemplate"
                visible: form.isNew
                icon.source: Theme.iconUrl("copy")
                Accessible.name: L10n.t("projects.from_template")
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: L10n.t("projects.from_template")
                onClicked: page.pickTemplate()
            }
            ToolButton {
                objectName: "projectSaveTop"
                text: L10n.t("common.save")
                font.bold: true
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.primary
                enabled: !form.busy
                onClicked: form.submit()
            }
        }
    }

    // The page's full width rather than a centred frame (the column centres itself), so that
    // the scroll bar keeps to the window's edge instead of floating beside the fields.
    Item {
        anchors.fill: parent

        Flickable {
            id: flick
            objectName: "projectFormFlick"
            anchors.fill: parent
            contentWidth: width
            contentHeight: body.implicitHeight + Theme.spacingXxl
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { objectName: "projectFormScrollBar" }

            ColumnLayout {
                id: body
                width: Math.min(flick.width - 2 * Theme.pageMargin, Theme.readingWidth)
                x: (flick.width - width) / 2
                y: Theme.spacingS
                spacing: Theme.spacingXs

                FieldLabel { Layout.fillWidth: true; text: L10n.t("projects.name") }
                TextField {
                    id: titleField
                    objectName: "projectTitleField"
                    Accessible.name: L10n.t("projects.name")
                    Layout.fillWidth: true
                    text: form.title
                    onTextEdited: form.title = text
                    selectByMouse: true
                    LayoutMirroring.enabled: false
                    horizontalAlignment: (length === 0 ? L10n.rtl : Ui.isRightToLeft(text)) ? TextInput.AlignRight : TextInput.AlignLeft
                }
                Label {
                    objectName: "projectTitleError"
                    Layout.fillWidth: true
                    visible: form.titleError.length > 0
                    text: form.titleError.length > 0 ? L10n.t(form.titleError) : ""
                    color: Theme.error
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignLeft
                }

                FieldLabel { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; text: L10n.t("projects.client") }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingS
                    SearchablePicker {
                        objectName: "projectClientPicker"
                        Layout.fillWidth: true
                        title: L10n.t("projects.client")
                        options: form.clientOptions
                        selected: form.clientUuid
                        onPicked: (value) => form.clientUuid = value
                    }
                    ToolButton {
                        objectName: "projectAddClient"
                        icon.source: Theme.iconUrl("person")
                        Accessible.name: L10n.t("clients.new")
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: L10n.t("clients.new")
                        onClicked: page.addClient()
                    }
                }

                FieldLabel { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; text: L10n.t("projects.status") }
                Flow {
                    Layout.fillWidth: true
                    spacing: Theme.spacingS
                    Repeater {
                        model: ProjectVocabulary.statuses()
                        delegate: AbstractButton {
                            id: chip
                            required property var modelData
                            readonly property bool chosen: form.status === modelData.value
                            objectName: "projectStatusChip_" + modelData.value
                            checkable: true
                            checked: chosen
                            text: modelData.label
                            leftPadding: Theme.spacing
                            rightPadding: Theme.spacing
                            topPadding: Theme.spacingS
                            bottomPadding: Theme.spacingS
                            font.pixelSize: Theme.fontLabel
                            font.bold: chosen
                            onClicked: form.status = modelData.value
                            contentItem: Label {
                                text: chip.text
                                font: chip.font
                                color: chip.chosen ? chip.modelData.color : Theme.foreground
                            }
                            background: Rectangle {
                                radius: height / 2
                                color: chip.chosen ? Theme.tint(chip.modelData.color, 0.16) : "transparent"
                                border.width: chip.visualFocus ? 2 : 1
                                border.color: chip.chosen ? chip.modelData.color : Theme.outline
                            }
                        }
                    }
                }

                FieldLabel { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; text: L10n.t("projects.description") }
                TextArea {
                    id: descriptionField
                    objectName: "projectDescriptionField"
                    Accessible.name: L10n.t("projects.description")
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(implicitHeight, 2 * descriptionMetrics.lineSpacing + topPadding + bottomPadding)
                    text: form.description
                    onTextChanged: form.description = text
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
                    FontMetrics { id: descriptionMetrics; font: descriptionField.font }
                }

                SectionHeader { Layout.fillWidth: true; Layout.topMargin: Theme.spacingL; title: L10n.t("projects.budget") }
                SheetTabs {
                    objectName: "projectBudgetType"
                    Layout.fillWidth: true
                    labels: [L10n.t("projects.budget_fixed"), L10n.t("projects.budget_hourly"), L10n.t("projects.budget_retainer")]
                    currentIndex: form.budgetTypeIndex
                    onSelected: (index) => form.budgetTypeIndex = index
                }

                FieldLabel {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    text: L10n.t(form.budgetType === "hourly" ? "projects.hourly_rate"
                                 : form.retainer ? "projects.monthly_fee" : "projects.budget_amount") + page.toman
                }
                MoneyField {
                    id: budgetField
                    objectName: "projectBudgetAmount"
                    Accessible.name: L10n.t(form.budgetType === "hourly" ? "projects.hourly_rate" : form.retainer ? "projects.monthly_fee" : "projects.budget_amount")
                    Layout.fillWidth: true
                    visible: form.budgetType === "fixed"
                    amount: Fmt.moneyParse(form.budgetAmountText)
                    onTextChanged: form.budgetAmountText = text
                }
                MoneyField {
                    id: rateField
                    objectName: "projectHourlyRate"
                    Layout.fillWidth: true
                    visible: form.budgetType === "hourly"
                    amount: Fmt.moneyParse(form.hourlyRateText)
                    onTextChanged: form.hourlyRateText = text
                }
                MoneyField {
                    id: feeField
                    objectName: "projectMonthlyFee"
                    Layout.fillWidth: true
                    visible: form.retainer
                    amount: Fmt.moneyParse(form.monthlyFeeText)
                    onTextChanged: form.monthlyFeeText = text
                }
                Label {
                    objectName: "projectRetainerHint"
                    Layout.fillWidth: true
                    visible: form.retainer
                    text: L10n.t("projects.retainer_hint")
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }

                GridLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    columns: 2
                    columnSpacing: Theme.spacing
                    rowSpacing: 0
                    FieldLabel {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: L10n.t(form.retainer ? "projects.retainer_start" : "projects.start_date")
                    }
                    FieldLabel {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: form.retainer ? "" : L10n.t("projects.due_date")
                    }
                    DateButton {
                        objectName: "projectStartDate"
                        text: form.startDateText
                        isSet: form.startDate !== null
                        onPick: page.pickDate(form.startDate, (d) => form.startDate = d)
                        onClear: form.startDate = null
                    }
                    DateButton {
                        objectName: "projectDueDate"
                        visible: !form.retainer
                        text: form.dueDateText
                        isSet: form.dueDate !== null
                        onPick: page.pickDate(form.dueDate, (d) => form.dueDate = d)
                        onClear: form.dueDate = null
                    }
                    Item { visible: form.retainer; Layout.fillWidth: true; Layout.preferredWidth: 1 }
                }

                GridLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    visible: !form.retainer
                    columns: 2
                    columnSpacing: Theme.spacing
                    rowSpacing: 0
                    FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; text: L10n.t("projects.prepayment_percent") }
                    FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; text: L10n.t("projects.revisions_included_label") }
                    IntField {
                        id: prepaymentField
                        objectName: "projectPrepayment"
                        Accessible.name: L10n.t("projects.prepayment_percent")
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        maxDigits: 3
                        text: form.prepaymentText
                        onTextChanged: form.prepaymentText = text
                        Component.onCompleted: previous = text
                    }
                    IntField {
                        id: revisionsField
                        objectName: "projectRevisions"
                        Accessible.name: L10n.t("projects.revisions_included_label")
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        maxDigits: 3
                        text: form.revisionsText
                        onTextChanged: form.revisionsText = text
                        Component.onCompleted: previous = text
                    }
                }
                FieldLabel {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    visible: !form.retainer
                    text: L10n.t("projects.extra_revision_fee") + page.toman
                }
                MoneyField {
                    id: extraFeeField
                    objectName: "projectExtraRevisionFee"
                    Accessible.name: L10n.t("projects.extra_revision_fee")
                    Layout.fillWidth: true
                    visible: !form.retainer
                    amount: Fmt.moneyParse(form.extraRevisionFeeText)
                    onTextChanged: form.extraRevisionFeeText = text
                }

                SectionHeader { Layout.fillWidth: true; Layout.topMargin: Theme.spacingL; title: L10n.t("projects.scope") }
                Label {
                    Layout.fillWidth: true
                    text: L10n.t(form.retainer ? "projects.scope_hint_retainer" : "projects.scope_hint")
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                TextArea {
                    id: scopeField
                    objectName: "projectScopeField"
                    Accessible.name: L10n.t("projects.scope")
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(implicitHeight, 5 * descriptionMetrics.lineSpacing + topPadding + bottomPadding)
                    text: form.scope
                    onTextChanged: form.scope = text
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
                }

                FilledButton {
                    objectName: "projectSave"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingL
                    text: L10n.t("common.save")
                    enabled: !form.busy
                    onClicked: form.submit()
                }
            }
        }
    }

    // A date button showing "select" or the date, with a clear button while a date is set.
    component DateButton: RowLayout {
        id: dateButton
        property string text
        property bool isSet: false
        signal pick()
        signal clear()
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 0
        FieldBox {
            objectName: dateButton.objectName + "Pick"
            Layout.fillWidth: true
            text: dateButton.text
            onClicked: dateButton.pick()
        }
        ToolButton {
            objectName: dateButton.objectName + "Clear"
            visible: dateButton.isSet
            icon.source: Theme.iconUrl("clear")
            Accessible.name: L10n.t("common.clear")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("common.clear")
            onClicked: dateButton.clear()
        }
    }
}
