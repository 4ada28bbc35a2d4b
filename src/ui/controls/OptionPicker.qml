import QtQuick
import Zelvant

// A field showing label(value); it opens the option sheet and reports a different pick
// through `picked(value)`. Picking the current option reports nothing.
FieldBox {
    id: picker
    objectName: "optionPicker"
    property var value
    property var options: []
    property var label: function(o) { return String(o) }
    property string title
    property AppSheet sheet: null  // the open sheet, for tests and owners
    signal picked(var value)

    text: Sheets.isNone(value) ? "" : label.call(null, value)
    onClicked: {
        sheet = Sheets.showOptionSheet(picker, title, options, value, label, function(result) {
            if (!picker) return  // the picker went away while the sheet was open
            picker.sheet = null
            if (result !== undefined && !Sheets.sameValue(result, picker.value)) picker.picked(result)
        })
    }
}
