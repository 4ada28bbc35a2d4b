import QtQuick
import Zelvant

// The one date field of the forms (the shape of a form card's date delegate): the box shows the
// date's text (`text`, formatted by the form) and opens the date picker at `date`; the chosen
// day comes back in `picked(date)`. A cancelled picker, or a cleared one, changes nothing.
FieldBox {
    id: field
    property var date: null
    // What the picker opens over: the sheet (a popup) or an item of the page.
    property var context: field
    signal picked(var date)

    onClicked: Sheets.pickDate(field.context, field.date, function(d) {
        if (d !== undefined && d !== null && field) field.picked(d)
    })
}
