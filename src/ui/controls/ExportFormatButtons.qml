import QtQuick
import QtQuick.Controls
import Zelvant
import QtQuick.Controls.Material

// The choice between a PDF and a CSV export: two equally wide buttons, PDF filled, and under
// them the option of a CSV for spreadsheets (plain amounts, ISO dates, minutes).
Item {
    id: root
    objectName: "exportFormatButtons"
    signal selected(string format)  // "pdf", "csv" or "csv_sheet"
    property alias forSheets: sheetsBox.checked

    implicitWidth: 320
    implicitHeight: buttonsHeight + 4 + sheetsBox.implicitHeight
    readonly property real buttonsHeight: Math.max(pdfButton.implicitHeight, csvButton.implicitHeight)

    FilledButton {
        id: pdfButton
        objectName: "exportPdfButton"
        x: root.LayoutMirroring.enabled ? root.width - width : 0
        width: (root.width - 10) / 2
        text: L10n.t("reports.export_action")
        icon.source: Theme.iconUrl("pdf")
        icon.width: Theme.iconM
        icon.height: Theme.iconM
        onClicked: root.selected("pdf")
    }
    Button {
        id: csvButton
        objectName: "exportCsvButton"
        x: root.LayoutMirroring.enabled ? 0 : root.width - width
        width: (root.width - 10) / 2
        flat: true
        font.capitalization: Font.MixedCase  // as its filled neighbour
        text: L10n.t("reports.export_csv")
        icon.source: Theme.iconUrl("table")
        icon.width: Theme.iconM
        icon.height: Theme.iconM
        Material.foreground: Theme.primary
        background: Rectangle {
            implicitHeight: 40
            y: (csvButton.height - height) / 2
            height: csvButton.height - 12
            radius: Theme.radiusSmall
            color: csvButton.down ? Theme.tint(Theme.primary, 0.16)
                 : csvButton.hovered ? Theme.tint(Theme.primary, 0.08) : "transparent"
            border.width: 1
            border.color: Theme.primary
        }
        onClicked: root.selected(root.forSheets ? "csv_sheet" : "csv")
    }
    CheckBox {
        id: sheetsBox
        objectName: "exportForSheetsBox"
        x: root.LayoutMirroring.enabled ? 0 : root.width - width
        y: root.buttonsHeight + 4
        width: Math.min(implicitWidth, root.width)
        text: L10n.t("reports.export_for_sheets")
    }
}
