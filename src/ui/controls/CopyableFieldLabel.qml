import QtQuick
import QtQuick.Layouts
import Zelvant

// A field label with a small copy button at its end.
RowLayout {
    id: label
    objectName: "copyableFieldLabel"
    property string text
    property var copyText
    spacing: Theme.spacingTiny

    FieldLabel {
        Layout.fillWidth: true
        text: label.text
        bottomPadding: 0
    }
    CopyIconButton {
        size: 17
        copyText: label.copyText
    }
}
