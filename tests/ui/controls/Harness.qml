import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The shared controls on one page, for the tests to drive.
ApplicationWindow {
    id: win
    width: 800
    height: 700
    visible: true
    Material.primary: "#D90429"
    Material.accent: "#D90429"
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    property var last
    property int reports: 0
    property int searches: 0
    property string lastSearch: "-"
    property var optionValues: []

    Component.onCompleted: {
        const values = []
        for (let i = 0; i < 30; ++i) values.push("o" + i)
        optionValues = values
    }

    Column {
        id: page
        objectName: "page"
        width: parent.width
        spacing: 8

        OptionPicker {
            objectName: "picker"
            width: 300
            title: "Options"
            options: win.optionValues
            value: "o6"
            onPicked: (v) => { win.reports++; win.last = v }
        }
        SearchablePicker {
            objectName: "clientPicker"
            width: 300
            title: "Client"
            options: [{ value: null, label: "No client" },
                      { value: "u1", label: "Sara Karimi", subtitle: "Studio Nila" },
                      { value: "u2", label: "Reza Ahmadi", subtitle: "" }]
            selected: "u1"
            onPicked: (v) => { win.reports++; win.last = v }
        }
        SearchField {
            objectName: "search"
            width: 300
            onSearch: (text) => { win.searches++; win.lastSearch = text }
        }
        CopyIconButton {
            objectName: "copyBlank"
            copyText: "   "
        }
        CopyIconButton {
            objectName: "copyText"
            copyText: function() { return "  IR12 3456  " }
        }
        MoneyField {
            objectName: "money"
            width: 300
        }
        IntField {
            objectName: "int"
            width: 300
            maxDigits: 4
        }
    }

    function openDate(d) { return Sheets.pickDate(page, d, function(r) { win.reports++; win.last = r }) }
    function openYearMonth(jalali, month, year) {
        return Sheets.pickYearMonth(page, jalali, month, year, function(r) { win.reports++; win.last = r })
    }
    function openConfirm(destructive) {
        return Sheets.confirm(page, "Sure?", "", destructive, function(r) { win.reports++; win.last = r })
    }
    function toast(message, ms) { Sheets.showSnack(page, message, "", null, ms) }
    function toastWithAction(message) {
        Sheets.showSnack(page, message, "Undo", function() { win.reports++ })
    }
    function jalaliDate(y, m, d) { return Fmt.fromJalali(y, m, d) }
}
