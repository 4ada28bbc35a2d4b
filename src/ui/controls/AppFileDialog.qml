import QtQuick
import QtQuick.Dialogs

// The system's open and save dialogs as QuickFileDialogs shows them; the answer goes to its
// waiter. Replacing a file is asked by the program itself, in its language, after the dialog
// (QuickFileDialogs turns the dialog's own question off).
FileDialog {
    property var waiter: null
    onAccepted: if (waiter) waiter.answer(true)
    onRejected: if (waiter) waiter.answer(false)
}
