import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvant

// The floating toast SnackHost puts over the window. Without an action it takes no pointer
// events, so whatever lies under it stays usable.
Item {
    id: toast
    objectName: "toast"
    property string message
    property string actionLabel
    property bool aboveChrome: false
    readonly property real keyboardTop: Ui.keyboardHeight
    // The base line: above the home shell's bottom chrome on its first page, else the bottom.
    readonly property real baseLine: Math.max(aboveChrome && SnackHost.bottomInset > 0 ? SnackHost.bottomInset : 0,
                                              keyboardTop)
    property real slide: 16
    // Over an open sheet or dialog the toast sits at the top of the window, where it covers
    // neither the sheet's main button nor its fields (a sheet's buttons are at its bottom).
    property bool overSheet: false

    // Parented to the window's root, so the language's direction is set here.
    LayoutMirroring.enabled: L10n.rtl
    LayoutMirroring.childrenInherit: true
    z: 1e7
    x: 16
    width: (parent ? parent.width : 0) - 32
    height: box.height
    y: overSheet ? 12 - slide : (parent ? parent.height : 0) - baseLine - 12 - height + slide
    opacity: 0

    Component.onCompleted: {
        toast.overSheet = Sheets.openSurfaces.some((s) => s && s.opened)
        appear.start()
    }

    // The keyboard's way to the action (the undo of a deletion), also over an open sheet or
    // dialog: an application shortcut is not held back by a modal popup. A focused text field
    // keeps Ctrl+Z for its own text.
    Shortcut {
        sequences: ["Ctrl+Z"]
        context: Qt.ApplicationShortcut
        enabled: toast.actionLabel.length > 0 && toast.visible
        onActivated: SnackHost.triggerAction()
    }
    // The first Tab while the toast offers an action goes to the action, also over an open sheet,
    // whose own focus chain never reaches the toast. Tab or Shift+Tab from there goes back along
    // the chain it came from, and so does the focus when the toast goes.
    property Item focusBefore: null
    property bool tabbedIn: false
    Shortcut {
        sequences: ["Tab"]
        context: Qt.ApplicationShortcut
        enabled: toast.actionLabel.length > 0 && toast.visible && !toast.tabbedIn
        onActivated: {
            toast.tabbedIn = true
            toast.focusBefore = toast.Window.activeFocusItem
            action.forceActiveFocus(Qt.TabFocusReason)
        }
    }
    function leaveAction(forward) {
        const before = toast.focusBefore
        if (!before) return
        const next = forward ? before.nextItemInFocusChain(true) : null
        if (next && next !== action) next.forceActiveFocus(Qt.TabFocusReason)
        else before.forceActiveFocus(Qt.BacktabFocusReason)
    }
    onVisibleChanged: if (!visible && action.activeFocus && focusBefore) focusBefore.forceActiveFocus()
    ParallelAnimation {
        id: appear
        NumberAnimation { target: toast; property: "opacity"; to: 1; duration: Theme.durationToast; easing.type: Easing.OutCubic }
        NumberAnimation { target: toast; property: "slide"; to: 0; duration: Theme.durationToast; easing.type: Easing.OutCubic }
    }

    Rectangle {
        id: box
        width: parent.width
        height: Math.max(48, row.implicitHeight + 20)
        radius: Theme.radiusMedium
        color: Theme.toast
        border.width: 0

        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 18
            anchors.rightMargin: action.visible ? 6 : 18
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingS
            Label {
                id: messageLabel
                objectName: "toastMessage"
                width: row.width - (action.visible ? action.width + row.spacing : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: toast.message
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: Theme.toastText
            }
            Button {
                font.capitalization: Font.MixedCase
                id: action
                objectName: "toastAction"
                visible: toast.actionLabel.length > 0
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: toast.actionLabel
                font.bold: true
                topInset: 0
                bottomInset: 0
                Material.foreground: Theme.toastAction
                Keys.onTabPressed: toast.leaveAction(true)
                Keys.onBacktabPressed: toast.leaveAction(false)
                onClicked: SnackHost.triggerAction()
            }
        }
    }
}
