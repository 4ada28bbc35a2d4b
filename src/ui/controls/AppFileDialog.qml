import QtQuick
import QtQuick.Dialogs

// The system's open and save dialogs as QuickFileDialogs shows them; the answer goes to its
// waiter.
FileDialog {
    property var waiter: null
    onAccepted: if (waiter) waiter.answer(true)
    onRejected: if (waiter) waiter.answer(false)
}
