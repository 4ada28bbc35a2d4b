pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// A new invoice (empty invoiceUuid) or an existing one, as a page: number and status, client and
// project, dates, the lines with the quick-add suggestions, discount and tax, the totals and,
// once saved, the payments with the surplus notice. InvoiceForm holds every rule; the page pops
// itself once saved and tells `closed` the saved uuid ("" when left without saving).
Page {
    id: page
    objectName: "invoiceFormScreen"
    property int route: -1
    property string invoiceUuid
    property string presetProjectUuid
    property string savedUuid
    // Called with savedUuid once the page has left the navigator (openInvoiceForm's result).
    property var closedCallback: null
    readonly property alias form: form
    readonly property bool showsBack: StackView.index > 0
    signal closed(string savedUuid)

    title: form.isNew ? L10n.t("finance.invoice_new") : L10n.t("finance.invoice_edit")

    function back() {
        if (page.StackView.view) page.StackView.view.pop()
    }
    function pickDate(current, apply) {
        Sheets.pickDate(page, current, function(date) { if (date !== undefined && date !== null && page) apply(date) })
    }
    function openPayment(uuid, transfer) {
        if (transfer) financeSheets.removeIncome(page, uuid)
        else financeSheets.showIncomeForm(page, { existing: uuid })
    }
    function addPayment() {
        financeSheets.showIncomeForm(page, { presetInvoiceUuid: page.invoiceUuid,
                                             presetProjectUuid: form.projectUuid === null ? "" : form.projectUuid })
    }

    StackView.onRemoved: {
        page.closed(page.savedUuid)
        const callback = page.closedCallback
        if (typeof callback === "function") callback(page.savedUuid)
    }

    FinanceSheets { id: financeSheets }
    InvoiceSheets { id: invoiceSheets }
    InvoiceForm {
        id: form
        uuid: page.invoiceUuid
        presetProjectUuid: page.presetProjectUuid
        onSaved: (uuid) => { page.savedUuid = uuid; page.back() }
        onErrorChanged: if (error.length > 0) Sheets.showSnack(page, L10n.t(error))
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
                objectName: "invoiceFormBack"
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
                objectName: "invoiceFormTitle"
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            CopyIconButton {
                objectName: "invoiceCopyText"
                tooltip: L10n.t("finance.share_invoice")
                Accessible.name: L10n.t("finance.share_invoice")
                copyText: function() { return form.invoiceText() }
            }
            PdfExportButton {
                objectName: "invoicePdf"
                action: function() { form.exportPdf(page) }
            }
            ToolButton {
                objectName: "invoiceSaveTop"
                text: L10n.t("common.save")
                font.bold: true
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.primary
                enabled: !form.busy
                onClicked: form.save()
            }
        }
    }

    PageFrame {
        anchors.fill: parent

        Flickable {
            id: flick
            objectName: "invoiceFormFlick"
            anchors.fill: parent
            contentWidth: width
            contentHeight: body.implicitHeight + Theme.spacingXxl
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                width: Math.min(flick.width - 2 * Theme.pageMargin, Theme.readingWidth)
                x: (flick.width - width) / 2
                y: Theme.spacingS
                spacing: Theme.spacingXs

                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: Theme.spacing
                    rowSpacing: 0
                    FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 3; text: L10n.t("finance.invoice_number") }
                    FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 2; text: L10n.t("projects.status") }
                    TextField {
                        objectName: "invoiceNumberField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        text: form.number
                        onTextEdited: form.number = text
                        selectByMouse: true
                        LayoutMirroring.enabled: false
                        horizontalAlignment: L10n.rtl ? TextInput.AlignRight : TextInput.AlignLeft
                    }
                    OptionPicker {
                        objectName: "invoiceStatus"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        title: L10n.t("projects.status")
                        value: form.status
                        options: form.statusNames
                        label: function(v) { return form.statusLabel(v) }
                        onPicked: (value) => form.status = value
                    }
                }

                FieldLabel { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; text: L10n.t("projects.client") }
                SearchablePicker {
                    objectName: "invoiceClientPicker"
                    Layout.fillWidth: true
                    title: L10n.t("projects.client")
                    options: form.clientOptions
                    selected: form.clientUuid
                    onPicked: (value) => form.clientUuid = value
                }
                FieldLabel { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; text: L10n.t("tasks.project") }
                SearchablePicker {
                    objectName: "invoiceProjectPicker"
                    Layout.fillWidth: true
                    title: L10n.t("tasks.project")
                    options: form.projectOptions
                    selected: form.projectUuid
                    onPicked: (value) => form.projectUuid = value
                }

                GridLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    columns: 2
                    columnSpacing: Theme.spacing
                    rowSpacing: 0
                    FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; text: L10n.t("finance.issue_date") }
                    FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; text: L10n.t("finance.due_date") }
                    FieldBox {
                        objectName: "invoiceIssueDate"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: form.issueDateText
                        onClicked: page.pickDate(form.issueDate, (d) => form.issueDate = d)
                    }
                    FieldBox {
                        objectName: "invoiceDueDate"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: form.dueDateText
                        onClicked: page.pickDate(form.dueDate === null ? form.issueDate : form.dueDate, (d) => form.dueDate = d)
                    }
                }

                SectionHeader {
                    objectName: "invoiceItemsHeader"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingL
                    title: L10n.t("finance.items")
                    actionLabel: L10n.t("finance.add_item")
                    onAction: invoiceSheets.showAddItem(page, form, null)
                }

                Label {
                    Layout.fillWidth: true
                    visible: form.quickAdds.length > 0
                    text: L10n.t("finance.quick_add")
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    horizontalAlignment: Text.AlignLeft
                }
                Flow {
                    Layout.fillWidth: true
                    visible: form.quickAdds.length > 0
                    spacing: Theme.spacingS
                    Repeater {
                        model: form.quickAdds
                        delegate: AbstractButton {
                            id: chip
                            required property var modelData
                            required property int index
                            objectName: "invoiceQuickAdd-" + index
                            enabled: chip.modelData.enabled
                            leftPadding: Theme.spacing
                            rightPadding: Theme.spacing
                            topPadding: Theme.spacingS
                            bottomPadding: Theme.spacingS
                            font.pixelSize: Theme.fontLabel
                            onClicked: {
                                const error = form.applyQuickAdd(chip.index)
                                if (error !== "") Sheets.showSnack(page, L10n.t(error))
                            }
                            contentItem: RowLayout {
                                spacing: Theme.spacingXs
                                opacity: chip.enabled ? 1 : 0.45
                                AppIcon { glyph: chip.modelData.icon; size: 16; color: Theme.primary }
                                Label { text: chip.modelData.label; font: chip.font }
                            }
                            background: Rectangle {
                                radius: height / 2
                                color: chip.down ? Theme.tint(Theme.primary, 0.16) : "transparent"
                                border.width: chip.visualFocus ? 2 : 1
                                border.color: chip.enabled ? Theme.tint(Theme.primary, 0.5) : Theme.outline
                            }
                        }
                    }
                }

                Repeater {
                    model: form.items
                    delegate: Rectangle {
                        id: line
                        required property var modelData
                        required property int index
                        objectName: "invoiceItem-" + index
                        Layout.fillWidth: true
                        implicitHeight: lineRow.implicitHeight + 2 * Theme.spacingS
                        radius: Theme.radius
                        color: Theme.surface
                        border.width: 1
                        border.color: Theme.outline
                        RowLayout {
                            id: lineRow
                            anchors.fill: parent
                            anchors.leftMargin: Theme.spacing
                            anchors.rightMargin: Theme.spacingXs
                            spacing: Theme.spacingS
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: line.modelData.title
                                    font.bold: true
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignLeft
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: line.modelData.detail
                                    color: Theme.muted
                                    font.pixelSize: Theme.fontSmall
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                            Label {
                                text: line.modelData.lineTotal
                                font.bold: true
                            }
                            ToolButton {
                                objectName: "invoiceItemRemove-" + line.index
                                icon.source: Theme.iconUrl("close")
                                Accessible.name: L10n.t("finance.remove_item")
                                ToolTip.visible: hovered
                                ToolTip.delay: 500
                                ToolTip.text: L10n.t("finance.remove_item")
                                onClicked: form.removeItem(line.index)
                            }
                        }
                    }
                }
                Button {
                    objectName: "invoiceAddItemEmpty"
                    Layout.fillWidth: true
                    visible: form.itemCount === 0
                    flat: true
                    text: L10n.t("finance.add_item")
                    font.capitalization: Font.MixedCase
                    icon.source: Theme.iconUrl("add")
                    onClicked: invoiceSheets.showAddItem(page, form, null)
                    background: Rectangle {
                        implicitHeight: 44
                        radius: Theme.radius
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.outline
                    }
                }

                GridLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    columns: 2
                    columnSpacing: Theme.spacing
                    rowSpacing: 0
                    FieldLabel {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        text: L10n.t("finance.discount") + " (" + L10n.t("common.toman") + ")"
                    }
                    FieldLabel { Layout.fillWidth: true; Layout.preferredWidth: 1; text: L10n.t("finance.tax_percent") }
                    MoneyField {
                        objectName: "invoiceDiscount"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        amount: Fmt.moneyParse(form.discountText)
                        onTextChanged: form.discountText = text
                    }
                    IntField {
                        objectName: "invoiceTax"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        maxDigits: 3
                        text: form.taxText
                        onTextChanged: form.taxText = text
                        Component.onCompleted: previous = text
                    }
                }

                FieldLabel { Layout.fillWidth: true; Layout.topMargin: Theme.spacingS; text: L10n.t("timer.note") }
                TextArea {
                    id: notesField
                    objectName: "invoiceNotes"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(implicitHeight, 2 * notesMetrics.lineSpacing + topPadding + bottomPadding)
                    text: form.notes
                    onTextChanged: form.notes = text
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    horizontalAlignment: length === 0 ? TextEdit.AlignLeft : undefined
                    FontMetrics { id: notesMetrics; font: notesField.font }
                }

                Card {
                    verticalPadding: Theme.spacing
                    spacing: Theme.spacingXs
                    Layout.topMargin: Theme.spacingS
                    Figure { label: L10n.t("finance.subtotal"); value: form.subtotalText }
                    Figure { objectName: "invoiceTotalFigure"; label: L10n.t("finance.total"); value: form.totalText; strong: true }
                }

                Label {
                    objectName: "invoicePaymentsAfterSave"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    visible: form.isNew
                    text: L10n.t("finance.payments_after_save")
                    color: Theme.muted
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }

                SectionHeader {
                    objectName: "invoicePaymentsHeader"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingL
                    visible: !form.isNew
                    title: L10n.t("finance.payments_section")
                    actionLabel: L10n.t("finance.add_payment")
                    onAction: page.addPayment()
                }
                Repeater {
                    model: form.isNew ? [] : form.payments
                    delegate: IncomeListTile {
                        id: payRow
                        required property var modelData
                        objectName: "invoicePayment-" + payRow.modelData.uuid
                        Layout.fillWidth: true
                        uuid: payRow.modelData.uuid
                        title: payRow.modelData.title
                        subtitle: payRow.modelData.subtitle
                        dateText: payRow.modelData.dateText
                        tone: payRow.modelData.tone
                        glyph: payRow.modelData.glyph
                        negative: payRow.modelData.negative
                        onClicked: page.openPayment(payRow.modelData.uuid, payRow.modelData.transfer)
                    }
                }
                Button {
                    objectName: "invoiceAddPaymentEmpty"
                    Layout.fillWidth: true
                    visible: !form.isNew && form.payments.length === 0
                    flat: true
                    text: L10n.t("finance.add_payment")
                    font.capitalization: Font.MixedCase
                    icon.source: Theme.iconUrl("add")
                    onClicked: page.addPayment()
                    background: Rectangle {
                        implicitHeight: 44
                        radius: Theme.radius
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.outline
                    }
                }
                Card {
                    verticalPadding: Theme.spacing
                    spacing: Theme.spacingXs
                    visible: !form.isNew
                    Layout.topMargin: Theme.spacingS
                    Figure { label: L10n.t("finance.total"); value: form.totalText }
                    Figure { label: L10n.t("projects.received"); value: form.receivedText; tone: Theme.success }
                    Figure {
                        objectName: "invoiceRemainingFigure"
                        label: L10n.t("finance.remaining")
                        value: form.remainingText
                        strong: true
                        tone: form.settled ? Theme.success : Theme.amber
                    }
                }
                Rectangle {
                    objectName: "invoiceSurplusCard"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingS
                    visible: form.hasSurplus
                    implicitHeight: surplusColumn.implicitHeight + 2 * Theme.spacingM
                    radius: Theme.radiusCard
                    color: Theme.tint(Theme.amber, 0.10)
                    border.width: 1
                    border.color: Theme.tint(Theme.amber, 0.45)
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: Theme.spacingM
                        spacing: Theme.spacing
                        AppIcon { Layout.alignment: Qt.AlignTop; glyph: "info"; color: Theme.amber; size: Theme.icon }
                        ColumnLayout {
                            id: surplusColumn
                            Layout.fillWidth: true
                            spacing: Theme.spacingXs
                            Label {
                                Layout.fillWidth: true
                                text: L10n.t("finance.surplus_title")
                                font.bold: true
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label {
                                objectName: "invoiceSurplusBody"
                                Layout.fillWidth: true
                                text: L10n.t("finance.surplus_body", { amount: form.surplusText })
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                            }
                            Button {
                                objectName: "invoiceTransferAction"
                                text: L10n.t("finance.transfer_action")
                                font.capitalization: Font.MixedCase
                                icon.source: Theme.iconUrl("split")
                                Material.foreground: Theme.amber
                                flat: true
                                onClicked: invoiceSheets.showSurplusTransferSheet(page, page.invoiceUuid, null)
                            }
                        }
                    }
                }

                FilledButton {
                    objectName: "invoiceSave"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingL
                    text: L10n.t("common.save")
                    enabled: !form.busy
                    onClicked: form.save()
                }
            }
        }
    }

    component Figure: RowLayout {
        id: figure
        property string label
        property string value
        property bool strong: false
        property color tone: Theme.foreground
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: figure.label
            color: Theme.muted
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            text: figure.value
            color: figure.tone
            font.bold: figure.strong
            font.pixelSize: figure.strong ? Theme.fontSubtitle : Theme.fontBody
        }
    }
}
