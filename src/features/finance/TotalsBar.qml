pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A card of totals side by side (wrapping when narrow) with the export button at its end.
// Entries: [{ label, value, color }] with finished value texts (grouped amounts or plain counts).
Rectangle {
    id: bar
    objectName: "totalsBar"
    property var entries: []
    signal exportRequested(string format)

    function askFormat() {
        Sheets.pickExportFormat(bar, "", function(format) {
            if (format !== undefined && format !== null && bar) bar.exportRequested(format)
        })
    }

    implicitHeight: layout.implicitHeight + 2 * Theme.spacing
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: Theme.spacing
        anchors.leftMargin: Theme.spacingM
        spacing: Theme.spacing
        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacingL
            Repeater {
                model: bar.entries
                delegate: Column {
                    id: entry
                    required property var modelData
                    spacing: 2
                    Label {
                        text: entry.modelData.label
                        font.pixelSize: Theme.fontCaption
                        color: Theme.muted
                    }
                    Label {
                        objectName: "totalsValue"
                        text: entry.modelData.value
                        font.bold: true
                        font.pixelSize: Theme.fontSubtitle
                        color: entry.modelData.color ? entry.modelData.color : Theme.foreground
                    }
                }
            }
        }
        PdfExportButton {
            objectName: "totalsExport"
            action: function() { bar.askFormat() }
        }
    }
}
