import QtQuick

// The Persian date picker: Jalali months, Persian digits, Saturday-first weeks.
DatePickerSheet {
    objectName: "jalaliPickerSheet"
    jalali: true
}
