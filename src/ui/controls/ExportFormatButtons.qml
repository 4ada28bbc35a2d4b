import QtQuick
import QtQuick.Controls
import Zelvant
import QtQuick.Controls.Material

// The choice between a PDF and a CSV export: two equally wide buttons, PDF filled.
Item {
    id: root
    objectName: "exportFormatButtons"
    signal selected(string format)  // "pdf" or "csv"

    implicitWidth: 320
    implicitHeight: Math.max(pdfButton.implicitHeight, csvButton.implicitHeight)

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
        onClicked: root.selected("csv")
    }
}
