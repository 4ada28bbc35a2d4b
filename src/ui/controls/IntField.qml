import QtQuick
import QtQuick.Controls
import Zelvant

// A whole-number field, optionally limited to `maxDigits` digits. Digits typed in any set show
// in the interface's own (Persian in fa); readers of `text` take any set.
TextField {
    id: field
    objectName: "intField"
    property int maxDigits: 0
    readonly property int value: text.length > 0 ? parseInt(Fmt.latinDigits(text), 10) : 0
    property string previous: ""
    leftPadding: 14
    rightPadding: 14
    topPadding: Theme.spacing
    bottomPadding: Theme.spacing
    background: Rectangle {
        implicitHeight: 48
        radius: Theme.radius
        color: Theme.field
        border.width: field.activeFocus ? 2 : 0
        border.color: Theme.primary
    }

    horizontalAlignment: TextInput.AlignLeft
    LayoutMirroring.enabled: false
    inputMethodHints: Qt.ImhDigitsOnly
    selectByMouse: true
    onTextEdited: {
        const r = Fmt.intEdit(maxDigits, previous, text, cursorPosition)
        const shown = Fmt.faDigitsIfFa(r.text)  // one character per digit: the caret holds
        if (shown !== text) text = shown
        cursorPosition = r.caret
        previous = text
    }
}
