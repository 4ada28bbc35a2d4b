import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// A whole-number field, optionally limited to `maxDigits` digits.
TextField {
    id: field
    objectName: "intField"
    property int maxDigits: 0
    readonly property int value: text.length > 0 ? parseInt(text, 10) : 0
    property string previous: ""

    readonly property bool dark: Material.theme === Material.Dark
    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12
    background: Rectangle {
        implicitHeight: 48
        radius: 12
        color: Tone.field(field.dark)
        border.width: field.activeFocus ? 2 : 0
        border.color: field.Material.primary
    }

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
