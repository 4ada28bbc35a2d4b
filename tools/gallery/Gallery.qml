import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

ApplicationWindow {
    id: win
    property bool dark: false
    property string fontFamily: "Vazirmatn"
    readonly property bool fa: L10n.language === "fa"
    readonly property var scenes: ["fields", "cards", "list", "sheet", "options", "searchable", "date",
                                   "yearmonth", "years", "confirm", "toast"]
    property var openPopup: null

    width: 900
    height: 760
    visible: true
    title: "Zelvant controls"
    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.foreground
    color: Theme.background
    Binding { target: Theme; property: "dark"; value: win.dark }
    font.family: fontFamily
    font.pixelSize: 14
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    function t(fa, en) { return win.fa ? fa : en }

    function showScene(name) {
        SnackHost.dismiss()
        if (openPopup) { openPopup.close(); openPopup = null }
        stack.currentIndex = name === "cards" ? 1 : name === "list" ? 2 : 0
        filters.expanded = name === "cards"
        if (name === "sheet") openPopup = Sheets.showAppSheet(stack, customSheet, {})
        if (name === "options") openPopup = Sheets.showOptionSheet(stack, t("وضعیت پروژه", "Project status"), statuses, statuses[4], statusLabel)
        if (name === "searchable") {
            openPopup = Sheets.showSearchableSheet(stack, t("مشتری", "Client"), clients, "u2")
        }
        if (name === "date") openPopup = Sheets.pickDate(stack, Fmt.fromGregorian(2025, 3, 5))
        if (name === "yearmonth" || name === "years") {
            openPopup = Sheets.pickYearMonth(stack, win.fa, win.fa ? 12 : 3, win.fa ? 1403 : 2025)
            if (name === "years") openPopup.showingYears = true
        }
        if (name === "confirm") openPopup = Sheets.confirmDelete(stack, t("این پروژه و همه‌ی کارهایش حذف شوند؟", "Delete this project and all its tasks?"))
        if (name === "toast") Sheets.showSnack(stack, t("پروژه حذف شد.", "Project deleted."), t("بازگردانی", "Undo"), function() {}, 60000)
    }

    readonly property var statuses: ["planned", "active", "paused", "review", "done", "cancelled"]
    function statusLabel(s) {
        const fa = { planned: "برنامه‌ریزی", active: "در حال انجام", paused: "متوقف", review: "بازبینی", done: "تمام‌شده", cancelled: "لغوشده" }
        const en = { planned: "Planned", active: "Active", paused: "Paused", review: "In review", done: "Done", cancelled: "Cancelled" }
        return win.fa ? fa[s] : en[s]
    }
    readonly property var clients: [
        { value: null, label: t("بدون مشتری", "No client") },
        { value: "u1", label: t("سارا کریمی", "Sara Karimi"), subtitle: t("استودیو نیلا", "Studio Nila") },
        { value: "u2", label: t("رضا احمدی", "Reza Ahmadi"), subtitle: t("شرکت آرمان", "Arman Co.") },
        { value: "u3", label: t("مریم صادقی", "Maryam Sadeghi"), subtitle: "" }
    ]

    Component {
        id: customSheet
        AppSheet {
            title: win.t("هزینه‌ی جدید", "New expense")
            scrollable: true
            headerActions: [
                ToolButton { icon.source: Theme.iconUrl("delete"); icon.width: 20; icon.height: 20 }
            ]
            SheetTabs {
                width: parent.width
                labels: [win.t("هزینه", "Expense"), win.t("درآمد", "Income"), win.t("انتقال", "Transfer")]
                currentIndex: 0
            }
            ErrorBanner { width: parent.width; message: win.t("مبلغ را وارد کنید.", "Enter an amount.") }
            FieldLabel { text: win.t("مبلغ (تومان)", "Amount (toman)") }
            MoneyField { width: parent.width; amount: 1250000 }
            CopyableFieldLabel { width: parent.width; text: win.t("شماره کارت", "Card number"); copyText: "6037 9918 1234 5678" }
            OptionPicker { width: parent.width; options: win.statuses; value: "active"; label: win.statusLabel; title: "" }
        }
    }

    StackLayout {
        id: stack
        anchors.fill: parent

        // Fields and small views.
        ScrollView {
            contentWidth: availableWidth
            PageFrame {
                width: parent.width
                height: fieldsColumn.implicitHeight + 40
                Column {
                    id: fieldsColumn
                    x: 24
                    y: 20
                    width: parent.width - 48
                    spacing: 10
                    SectionHeader { width: parent.width; title: win.t("فیلدها", "Fields"); actionLabel: win.t("همه", "See all") }
                    SearchField { width: parent.width; initialText: win.t("طراحی وب", "web design") }
                    SearchField { width: parent.width }
                    FieldLabel { text: win.t("وضعیت", "Status") }
                    OptionPicker { width: parent.width; options: win.statuses; value: "active"; label: win.statusLabel; title: win.t("وضعیت", "Status") }
                    FieldLabel { text: win.t("مشتری", "Client") }
                    SearchablePicker { width: parent.width; options: win.clients; selected: "u1"; title: win.t("مشتری", "Client") }
                    FieldLabel { text: win.t("مبلغ", "Amount") }
                    MoneyField { width: parent.width; amount: 48500000 }
                    FieldLabel { text: win.t("تعداد", "Count") }
                    IntField { width: parent.width; text: "12" }
                    CopyableFieldLabel { width: parent.width; text: win.t("شبا", "IBAN"); copyText: "IR12 3456 7890" }
                    Row {
                        spacing: 8
                        CopyIconButton { copyText: "x" }
                        CopyIconButton { copyText: "x"; size: 17 }
                        CopyTap {
                            id: tap
                            copyText: "INV-1403-042"
                            Row {
                                padding: 10
                                spacing: 6
                                Label { text: "INV-1403-042"; anchors.verticalCenter: parent.verticalCenter }
                                CopyTickIcon { copied: true; size: 18 }
                            }
                        }
                    }
                    FitLine { width: 160; text: win.t("۱۲۵,۰۰۰,۰۰۰ تومان مانده‌ی حساب", "125,000,000 toman outstanding balance") }
                }
            }
        }

        // Cards, chips, banners.
        ScrollView {
            contentWidth: availableWidth
            Column {
                x: 24
                y: 20
                width: parent.width - 48
                spacing: 14
                FilterCard {
                    id: filters
                    width: parent.width
                    activeCount: 2
                    SheetTabs { width: parent.width; labels: [win.t("همه", "All"), win.t("باز", "Open"), win.t("بسته", "Closed")]; currentIndex: 1 }
                    Flow {
                        width: parent.width
                        spacing: 8
                        StatusChip { text: win.t("پرداخت‌شده", "Paid"); color: "#15803D" }
                        StatusChip { text: win.t("سررسید گذشته", "Overdue"); color: Theme.error; tappable: true }
                        StatusChip { text: win.t("پیش‌نویس", "Draft"); color: "#64748B" }
                        StatusChip { text: win.t("در حال انجام", "In progress"); color: "#2563EB" }
                    }
                }
                FilterCard { width: parent.width; activeCount: 0 }
                Rectangle {
                    width: parent.width
                    height: 76
                    radius: 16
                    color: Theme.surface
                    border.color: Theme.outline
                    FigureRow {
                        x: 16
                        y: 16
                        width: parent.width - 32
                        figures: [
                            { label: win.t("درآمد", "Income"), value: Fmt.money(48500000), color: "#15803D" },
                            { label: win.t("هزینه", "Expenses"), value: Fmt.money(12250000), color: Theme.error },
                            { label: win.t("مانده", "Balance"), value: Fmt.money(36250000) },
                            { label: win.t("ساعت", "Hours"), value: Fmt.duration(45000) }
                        ]
                    }
                }
                Rectangle {
                    width: 260
                    height: 60
                    radius: 16
                    color: Theme.surface
                    border.color: Theme.outline
                    FigureRow {
                        x: 12
                        y: 10
                        width: parent.width - 24
                        figures: [
                            { label: win.t("درآمد", "Income"), value: Fmt.money(148500000), color: "#15803D" },
                            { label: win.t("هزینه", "Expenses"), value: Fmt.money(92250000) },
                            { label: win.t("مانده", "Balance"), value: Fmt.money(56250000) }
                        ]
                    }
                }
                ErrorBanner { width: parent.width; message: win.t("اتصال به سرور برقرار نشد. دوباره تلاش کنید.", "Could not reach the server. Try again.") }
                EmptyState {
                    width: parent.width
                    title: win.t("هنوز پروژه‌ای ندارید", "No projects yet")
                    subtitle: win.t("اولین پروژه را بسازید تا کارها و پرداخت‌ها را دنبال کنید.", "Create your first project to track its tasks and payments.")
                    actionLabel: win.t("پروژه‌ی جدید", "New project")
                }
            }
        }

        // A list of sections.
        SectionedListView {
            leading: [
                Component { SearchField {} }
            ]
            sections: [
                { header: win.t("امروز", "Today"), items: [win.t("طراحی لوگو", "Logo design"), win.t("جلسه با مشتری", "Client meeting")] },
                { header: win.t("این هفته", "This week"), items: [] },
                { header: win.t("بعداً", "Later"), items: [win.t("صورت‌حساب اسفند", "Esfand invoice"), win.t("پشتیبان‌گیری", "Backup"), win.t("به‌روزرسانی سایت", "Website update")] }
            ]
            itemDelegate: Component {
                ItemDelegate {
                    property var modelData
                    property int index
                    property int section
                    height: 52
                    text: modelData
                    background: Rectangle {
                        radius: 12
                        color: Theme.surface
                        border.color: Theme.outline
                        anchors.fill: parent
                        anchors.topMargin: 3
                        anchors.bottomMargin: 3
                    }
                }
            }
        }
    }

    SnackAnchor {
        anchors.bottom: parent.bottom
        width: parent.width
        visible: false
    }
}
