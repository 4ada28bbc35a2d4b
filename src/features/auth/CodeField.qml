import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The six-digit code field: large, spaced, centred, always left to right. With `filtered` the
// text keeps only digits (Persian and Arabic-Indic ones become Latin) and `completed` fires when
// the sixth digit arrives.
TextField {
    id: field
    property bool filtered: true
    signal completed()
    readonly property bool dark: Material.theme === Material.Dark

    LayoutMirroring.enabled: false
    horizontalAlignment: TextInput.AlignHCenter
    inputMethodHints: Qt.ImhDigitsOnly
    maximumLength: field.filtered ? 32767 : 6
    font.pixelSize: 24
    font.letterSpacing: 8
    selectByMouse: true
    topPadding: 12
    bottomPadding: 12
    background: Rectangle {
        implicitHeight: 56
        radius: 12
        color: Tone.field(field.dark)
        border.width: field.activeFocus ? 2 : 0
        border.color: field.Material.primary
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
