import QtQuick
import Zelvant

// A field showing the selected option's label; it opens a searchable sheet and reports a
// different pick (which may be none) through `picked(value)`.
FieldBox {
    id: picker
    objectName: "searchablePicker"
    property var options: []  // [{ value, label, subtitle }]
    property var selected
    property string title
    property AppSheet sheet: null
    signal picked(var value)

    text: {
        const hit = options.find(o => Sheets.sameValue(o.value, selected))
        return hit ? (hit.label || "") : ""
    }
    onClicked: {
        sheet = Sheets.showSearchableSheet(picker, title, options, selected, function(result) {
            if (!picker) return
            picker.sheet = null
            if (result !== undefined && !Sheets.sameValue(result.value, picker.selected)) picker.picked(result.value)
        })
    }
}
