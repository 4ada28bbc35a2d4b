pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The PIN pad over everything while the app lock is engaged. It lives in the popup layer, above
// any sheet or dialog that was open when the lock engaged, and takes every key and tap.
Item {
    id: screen
    objectName: "lockScreen"
    readonly property color errorColor: Theme.error

    LockScreenModel { id: pad }

    Component.onCompleted: {
        cover.open()
        pad.start()
    }

    // A last push first; the question then counts what signing out would still lose.
    function askForgotten() { pad.prepareForget() }
    Connections {
        target: pad
        function onForgetAsked(question) {
            const dialog = Sheets.confirm(content, question, "", true, function(ok) {
                if (ok) pad.forgetPin()
                else content.forceActiveFocus()  // the pad takes the keys again
            })
            if (dialog) dialog.z = cover.z + 1
        }
    }

    Popup {
        id: cover
        objectName: "lockCover"
        parent: Overlay.overlay
        z: 900
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        enter: null
        exit: null
        Overlay.modal: Item {}
        background: Rectangle { color: Theme.background }

        FocusScope {
            id: content
            anchors.fill: parent
            focus: true
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Backspace) {
                    pad.backspace()
                    event.accepted = true
                } else if (pad.pressKey(event.text)) {
                    event.accepted = true
                }
            }

            Flickable {
                anchors.fill: parent
                contentWidth: width
                contentHeight: Math.max(height, column.implicitHeight + 48)
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: column
                    objectName: "lockContent"
                    width: Math.min(360, parent.width - 40)
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(24, (parent.height - implicitHeight) / 2)
                    spacing: 0

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 72
                        height: 72
                        radius: width / 2
                        color: Theme.tint(Theme.primary, 0.12)
                        AppIcon {
                            anchors.centerIn: parent
                            glyph: "lock"
                            size: 34
                            color: Theme.primary
                        }
                    }
                    Item { width: 1; height: 20 }
                    Label {
                        objectName: "lockTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.t("security.locked_title")
                        font.pixelSize: Theme.fontDisplay
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Item { width: 1; height: 8 }
                    Label {
                        objectName: "lockPrompt"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: pad.wrong ? L10n.t("security.wrong_pin") : L10n.t("security.enter_pin")
                        color: pad.wrong ? screen.errorColor : Theme.muted
                        wrapMode: Text.Wrap
                    }
                    Item { width: 1; height: 28 }
                    Row {
                        objectName: "pinDots"
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 18
                        LayoutMirroring.enabled: false  // the PIN reads left to right
                        Repeater {
                            model: 4
                            delegate: Rectangle {
                                required property int index
                                objectName: "pinDot_" + index
                                readonly property bool filled: index < pad.entered
                                width: 16
                                height: 16
                                radius: width / 2
                                color: filled ? (pad.wrong ? screen.errorColor : Theme.primary)
                                              : (pad.wrong ? Theme.tint(screen.errorColor, 0.35) : Theme.outline)
                                Behavior on color { ColorAnimation { duration: Theme.durationQuick } }
                            }
                        }
                    }
                    Item { width: 1; height: 32 }
                    Grid {
                        objectName: "keypad"
                        anchors.horizontalCenter: parent.horizontalCenter
                        columns: 3
                        columnSpacing: 22
                        rowSpacing: 14
                        LayoutMirroring.enabled: false  // a keypad keeps 1 2 3 from the left

                        Repeater {
                            model: [1, 2, 3, 4, 5, 6, 7, 8, 9]
                            delegate: PadKey {
                                required property int modelData
                                objectName: "key_" + modelData
                                enabled: !pad.busy
                                text: Fmt.faDigitsIfFa(String(modelData))
                                onClicked: pad.pressDigit(modelData)
                            }
                        }
                        Item {
                            width: 72
                            height: 72
                            PadKey {
                                objectName: "key_biometric"
                                anchors.fill: parent
                                visible: pad.biometricKey
                                enabled: !pad.prompting && !pad.busy
                                glyph: "fingerprint"
                                onClicked: pad.biometric()
                            }
                        }
                        PadKey {
                            objectName: "key_0"
                            enabled: !pad.busy
                            text: Fmt.faDigitsIfFa("0")
                            onClicked: pad.pressDigit(0)
                        }
                        PadKey {
                            objectName: "key_backspace"
                            enabled: !pad.busy
                            glyph: "backspace"
                            flatKey: true
                            onClicked: pad.backspace()
                        }
                    }
                    Item { width: 1; height: 20 }
                    Button {
                        objectName: "forgotPin"
                        anchors.horizontalCenter: parent.horizontalCenter
                        flat: true
                        enabled: !pad.busy
                        font.capitalization: Font.MixedCase
                        text: L10n.t("security.forgot_pin")
                        onClicked: screen.askForgotten()
                    }
                    BusyIndicator {
                        objectName: "signingOut"
                        anchors.horizontalCenter: parent.horizontalCenter
                        running: pad.busy
                        visible: pad.busy
                    }
                }
            }
        }
    }

    component PadKey: AbstractButton {
        id: key
        property string glyph
        property bool flatKey: false
        implicitWidth: 72
        implicitHeight: 72
        focusPolicy: Qt.NoFocus
        background: Rectangle {
            radius: width / 2
            color: key.pressed ? Theme.outline
                 : key.flatKey ? "transparent" : Theme.field
            opacity: key.enabled ? 1 : 0.5
            Behavior on color { ColorAnimation { duration: Theme.durationQuick } }
        }
        contentItem: Item {
            Label {
                anchors.centerIn: parent
                visible: key.glyph.length === 0
                text: key.text
                font.pixelSize: Theme.fontKey
            }
            AppIcon {
                anchors.centerIn: parent
                visible: key.glyph.length > 0
                glyph: key.glyph
                size: Theme.iconL
            }
        }
    }
}
