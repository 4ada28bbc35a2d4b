import QtQuick
import QtQuick.Controls
import Zelvant

// The six-digit code field: large, spaced, centred, always left to right. With `filtered` the
// text keeps only digits (Persian and Arabic-Indic ones become Latin) and `completed` fires when
// the sixth digit arrives.
TextField {
    id: field
    property bool filtered: true
    signal completed()

    LayoutMirroring.enabled: false
    horizontalAlignment: TextInput.AlignHCenter
    inputMethodHints: Qt.ImhDigitsOnly
    maximumLength: field.filtered ? 32767 : 6
    font.pixelSize: Theme.fontCode
    font.letterSpacing: 8
    selectByMouse: true
    topPadding: Theme.spacing
    bottomPadding: Theme.spacing
    background: Rectangle {
        implicitHeight: 56
        radius: Theme.radius
        color: Theme.field
        border.width: field.activeFocus ? 2 : 0
        border.color: Theme.primary
    }
    // Filtering on every change (typed, pasted or set) re-enters with the clean text, which
    // alone may complete the code.
    onTextChanged: {
        if (!field.filtered)
            return
        const clean = Fmt.intEdit(6, "", field.text, field.text.length).text
        if (clean !== field.text) {
            field.text = clean
            return
        }
        if (field.text.length === 6)
            field.completed()
    }
}
