import QtQuick
import QtQuick.Controls
import Zelvant

// A whole-number field, optionally limited to `maxDigits` digits.
TextField {
    id: field
    objectName: "intField"
    property int maxDigits: 0
    readonly property int value: text.length > 0 ? parseInt(text, 10) : 0
    property string previous: ""

    horizontalAlignment: TextInput.AlignLeft
    LayoutMirroring.enabled: false
    inputMethodHints: Qt.ImhDigitsOnly
    selectByMouse: true
    onTextEdited: {
        const r = Fmt.intEdit(maxDigits, previous, text, cursorPosition)
        if (r.text !== text) text = r.text
        cursorPosition = r.caret
        previous = text
    }
}
