import QtQuick
import QtQuick.Controls
import Zelvant

// An amount field: digits of any of the three sets, grouped by three as they are typed, in
// Persian digits in fa; `value` is the amount in toman. It stays left to right.
TextField {
    id: field
    objectName: "moneyField"
    property real amount: 0
    readonly property real value: Fmt.moneyParse(text)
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

    function setAmount(a) {
        text = Fmt.moneyInitial(a)
        previous = text
    }

    Component.onCompleted: setAmount(amount)
    horizontalAlignment: TextInput.AlignLeft
    LayoutMirroring.enabled: false
    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
    selectByMouse: true
    onTextEdited: {
        const r = Fmt.moneyEdit(previous, text, cursorPosition)
        if (r.text !== text) text = r.text
        cursorPosition = r.caret
        previous = text
    }
}
