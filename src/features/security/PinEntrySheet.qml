import QtQuick
import QtQuick.Controls
import Zelvant

// Asks for four digits. Closes with the PIN (Latin digits, whatever set was typed) as soon as
// the fourth digit is in; dismissing gives no PIN.
AppSheet {
    id: sheet
    objectName: "pinEntrySheet"

    onOpened: field.forceActiveFocus()

    TextField {
        id: field
        objectName: "pinField"
        width: parent.width
        property string previous: ""
        horizontalAlignment: TextInput.AlignHCenter
        LayoutMirroring.enabled: false
        echoMode: TextInput.Password
        passwordCharacter: "•"
        maximumLength: 4
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        font.pixelSize: Theme.fontPin
        font.letterSpacing: 14
        topPadding: 14
        bottomPadding: 14
        background: Rectangle {
            implicitHeight: 64
            radius: Theme.radiusMedium
            color: Theme.field
            border.width: field.activeFocus ? 2 : 0
            border.color: Theme.primary
        }
        onTextEdited: {
            const r = Fmt.intEdit(4, previous, text, cursorPosition)
            if (r.text !== text) text = r.text
            cursorPosition = r.caret
            previous = text
            if (text.length === 4) sheet.finish(text)
        }
        Keys.onReturnPressed: next.clicked()
        Keys.onEnterPressed: next.clicked()
    }

    FilledButton {
        id: next
        objectName: "pinNext"
        width: parent.width
        text: L10n.t("common.next")
        onClicked: {
            if (field.text.length === 4) sheet.finish(field.text)
            else Sheets.showSnack(field, L10n.t("security.pin_length"))
        }
    }
}
