import QtQuick

// The date picker of the other languages: Gregorian months from 1 January 2015 to 1 January 2040.
DatePickerSheet {
    objectName: "gregorianPickerSheet"
    jalali: false
}
