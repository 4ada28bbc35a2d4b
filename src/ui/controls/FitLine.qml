import QtQuick
import QtQuick.Controls
import Zelvant

// One line of text that shrinks its font to the width it gets, down to `minimumSize`.
Label {
    id: line
    objectName: "fitLine"
    property real baseSize: 13
    property real minimumSize: 10.5
    readonly property real naturalWidth: metrics.advanceWidth

    TextMetrics {
        id: metrics
        font.family: line.font.family
        font.bold: line.font.bold
        font.weight: line.font.weight
        font.pixelSize: line.baseSize
        text: line.text
    }
    font.pixelSize: Fmt.fitSize(baseSize, width, naturalWidth, minimumSize)
    maximumLineCount: 1
    wrapMode: Text.NoWrap
    elide: Text.ElideRight
}
