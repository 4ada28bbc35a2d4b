pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// A row of labelled figures ({ label, value, color }) that always fits one line: sizes shrink
// together and each figure's share follows its natural width.
Item {
    id: row
    objectName: "figureRow"
    property var figures: []
    readonly property real gap: 14
    readonly property var naturalWidths: {
        const out = []
        for (let i = 0; i < figures.length; ++i)
            out.push(Math.max(labelMetrics.advanceWidth(figures[i].label || ""),
                              valueMetrics.advanceWidth(figures[i].value || "")))
        return out
    }
    readonly property var layout: Fmt.figureRow(naturalWidths, width)
    readonly property real totalWeight: layout.weights.reduce((a, b) => a + b, 0)

    implicitWidth: naturalWidths.reduce((a, b) => a + b, 0) + Math.max(0, figures.length - 1) * gap
    implicitHeight: 44

    Label { id: probe; visible: false }
    // The base sizes of the figure rule (Fmt.figureRow), which scales them itself.
    FontMetrics { id: labelMetrics; font.family: probe.font.family; font.pixelSize: 11 }
    FontMetrics { id: valueMetrics; font.family: probe.font.family; font.pixelSize: 14; font.bold: true }

    Row {
        anchors.fill: parent
        spacing: row.gap
        Repeater {
            model: row.figures
            delegate: Column {
                id: figure
                required property int index
                required property var modelData
                width: row.totalWeight > 0 ? (row.width - (row.figures.length - 1) * row.gap) * row.layout.weights[index] / row.totalWeight : 0
                spacing: Theme.spacingTiny
                Label {
                    width: parent.width
                    text: figure.modelData.label || ""
                    font.pixelSize: row.layout.labelSize
                    color: Theme.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    width: parent.width
                    text: figure.modelData.value || ""
                    font.pixelSize: row.layout.valueSize
                    font.bold: true
                    color: figure.modelData.color || Theme.foreground
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
