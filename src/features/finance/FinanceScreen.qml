pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The money page of the home shell: invoices, incomes, expenses, summary and the personal
// ledger as tabs, and an add button that makes the visible tab's kind of record (none on the
// summary). Other screens ask for a tab through FinanceTabRequest (HomeNav.toFinance).
Page {
    id: page
    objectName: "financeScreen"
    Accessible.name: L10n.t("finance.title")
    readonly property alias tabs: tabs
    readonly property alias sheets: financeSheets

    FinanceTabs { id: tabs }
    FinanceSheets { id: financeSheets }
    InvoiceSheets { id: invoiceSheets }
    LedgerSheets { id: ledgerSheets }

    function add() {
        switch (tabs.addKind) {
        case "invoice": invoiceSheets.openInvoiceForm(page, {}, null); break
        case "income": financeSheets.showIncomeForm(page, {}); break
        case "expense": financeSheets.showExpenseForm(page, {}); break
        case "ledger": ledgerSheets.showLedgerEntryForm(page, {}, null); break
        }
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        implicitHeight: Theme.toolBarHeight + bar.implicitHeight + 1
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            Label {
                id: titleRow
                objectName: "financeTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingL
                Layout.preferredHeight: Theme.toolBarHeight
                verticalAlignment: Text.AlignVCenter
                text: L10n.t("finance.title")
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                horizontalAlignment: Text.AlignLeft
            }
            TabBar {
                id: bar
                objectName: "financeTabBar"
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingS
                // The bar shows the tabs' choice and a tap makes it. Buttons added while the
                // screen is built in the background shift the bar's own index, so it does not
                // write back, and it takes the choice again as each button comes.
                currentIndex: tabs.current
                onCountChanged: bar.currentIndex = tabs.current
                // Under load, built in the background, the bar has met `tabs` before its signals
                // resolved (a warning, no fault); the currentIndex binding still carries the choice.
                Connections {
                    target: tabs
                    ignoreUnknownSignals: true
                    function onCurrentChanged() { bar.currentIndex = tabs.current }
                }
                Material.background: "transparent"
                Material.accent: Theme.primary
                // The style's list without its moving highlight: that one is placed while the
                // buttons are still coming and stays under the wrong tab. Each button marks
                // itself instead.
                contentItem: ListView {
                    model: bar.contentModel
                    currentIndex: bar.currentIndex
                    spacing: bar.spacing
                    orientation: ListView.Horizontal
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.AutoFlickIfNeeded
                    snapMode: ListView.SnapToItem
                    highlightRangeMode: ListView.ApplyRange
                    preferredHighlightBegin: 48
                    preferredHighlightEnd: width - 48
                }
                Repeater {
                    model: tabs.labelKeys
                    delegate: TabButton {
                        required property string modelData
                        required property int index
                        objectName: "financeTab-" + index
                        // Natural widths from the leading edge; the bar scrolls when narrow.
                        width: implicitWidth
                        text: L10n.t(modelData)
                        font.capitalization: Font.MixedCase
                        font.bold: tabs.current === index
                        onClicked: tabs.current = index
                        Rectangle {
                            objectName: "financeTabMark"
                            visible: tabs.current === parent.index
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 2
                            color: Theme.primary
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.outline
            }
        }
    }

    StackLayout {
        id: stack
        objectName: "financeTabs"
        anchors.fill: parent
        currentIndex: tabs.current

        // A tab change, tapped or asked for by another screen, slides the new tab in from the
        // side it lies on, in the reading direction.
        property int previous: currentIndex
        onCurrentIndexChanged: {
            const forward = currentIndex > previous
            previous = currentIndex
            enter.from = (forward !== (L10n.rtl === true) ? 1 : -1) * Theme.spacingXl
            tabChange.restart()
            // A tab without a search field (the ledger) takes the keys itself once shown.
            const shown = stack.children[currentIndex]
            if (shown && shown.focusList && Nav.isCurrentTab(Route.Finance)) shown.focusList()
        }
        transform: Translate { id: slide }
        ParallelAnimation {
            id: tabChange
            NumberAnimation {
                id: enter
                target: slide
                property: "x"
                to: 0
                duration: Theme.durationShort
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                target: stack
                property: "opacity"
                from: 0.4
                to: 1
                duration: Theme.durationShort
                easing.type: Easing.OutCubic
            }
        }

        InvoicesTab { objectName: "financeInvoicesTab" }
        IncomesTab { sheets: financeSheets }
        ExpensesTab { sheets: financeSheets }
        SummaryTab {}
        LedgerTab { objectName: "financeLedgerTab" }
    }

    FloatingAddButton {
        objectName: "financeAdd"
        visible: tabs.canAdd
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        toolTip: L10n.t("finance.add")
        onClicked: page.add()
    }
}
