import QtQuick
import QtQuick.Controls
import Zelvant

// pickExportFormat's sheet: closes with "pdf", "csv" or "csv_sheet"; dismissing gives nothing.
AppSheet {
    id: sheet
    objectName: "exportFormatSheet"
    property string hint: ""
    title: L10n.t("reports.export_options")

    Label {
        objectName: "exportFormatHint"
        width: parent.width
        wrapMode: Text.Wrap
        text: sheet.hint.length > 0 ? sheet.hint : L10n.t("reports.export_format_hint")
        opacity: 0.8
    }
    Item { width: 1; height: 6 }
    ExportFormatButtons {
        width: parent.width
        onSelected: (format) => sheet.finish(format)
    }
}
