import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The export controls on one page, for the tests to drive and photograph.
ApplicationWindow {
    id: win
    width: 520
    height: 560
    visible: true
    Material.primary: "#D90429"
    Material.accent: "#D90429"
    color: "#FAF6F6"
    font.family: L10n.rtl ? "Vazirmatn" : "Poppins"
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true

    property int pdfTaps: 0
    property string lastFormat: "-"
    property string picked: "-"

    function pick(hint) {
        return Sheets.pickExportFormat(page, hint, function(r) { win.picked = r === undefined ? "none" : r })
    }
    function exportCsv(fileName) {
        Exports.exportCsv(page, fileName, [
            { title: "درآمدها", headers: ["تاریخ", "مبلغ"], rows: [["۱۴۰۳/۰۲/۱۵", "۱٬۲۵۰٬۰۰۰"], ["۱۴۰۳/۰۲/۱۶", "−۵۰۰"]] },
            { title: "هزینه‌ها", headers: ["شرح"], rows: [], emptyText: "موردی نیست" }
        ])
    }

    Column {
        id: page
        objectName: "page"
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 18

        Item {
            width: parent.width
            height: titleBar.height
            Row {
                id: titleBar
                spacing: 0
                Label {
                    text: L10n.t("reports.export_options")
                    font.pixelSize: 18
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                    width: 220
                }
                PdfExportButton {
                    objectName: "pdfActive"
                    action: function() { win.pdfTaps++ }
                    anchors.verticalCenter: parent.verticalCenter
                }
                PdfExportButton {
                    objectName: "pdfInactive"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        ExportFormatButtons {
            objectName: "formats"
            width: parent.width
            onSelected: (format) => win.lastFormat = format
        }
    }
}
