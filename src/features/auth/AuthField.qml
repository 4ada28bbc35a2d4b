import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// A labelled form field with its validation message underneath. E-mail, password and code fields
// stay left to right whatever the language; passwords get an eye button.
ColumnLayout {
    id: root
    property string label
    property alias text: input.text
    property alias placeholder: input.placeholderText
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    property string errorText
    property bool ltr: true
    property bool password: false
    property bool revealed: false
    signal revealClicked()
    signal accepted()
    readonly property bool dark: Material.theme === Material.Dark
    spacing: 0

    FieldLabel {
        Layout.fillWidth: true
        text: root.label
    }
    TextField {
        id: input
        objectName: root.objectName + "Input"
        Layout.fillWidth: true
        LayoutMirroring.enabled: root.ltr ? false : root.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: root.ltr ? TextInput.AlignLeft : (root.LayoutMirroring.enabled ? TextInput.AlignRight : TextInput.AlignLeft)
        echoMode: root.password && !root.revealed ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        selectByMouse: true
        leftPadding: 14
        rightPadding: root.password ? 48 : 14
        topPadding: 12
        bottomPadding: 12
        background: Rectangle {
            implicitHeight: 48
            radius: 12
            color: Tone.field(root.dark)
            border.width: input.activeFocus ? 2 : (root.errorText.length > 0 ? 1 : 0)
            border.color: root.errorText.length > 0 ? Tone.error(root.dark) : input.Material.primary
        }
        onAccepted: root.accepted()

        ToolButton {
            objectName: root.objectName + "Eye"
            visible: root.password
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            ToolTip.visible: hovered
            ToolTip.text: root.revealed ? L10n.t("auth.hide_password") : L10n.t("auth.show_password")
            contentItem: Item {
                implicitWidth: 22
                implicitHeight: 22
                AppIcon {
                    anchors.centerIn: parent
                    glyph: root.revealed ? "visibility_off" : "visibility"
                    size: 22
                    color: Tone.muted(root.dark)
                }
            }
            onClicked: root.revealClicked()
        }
    }
    Label {
        objectName: root.objectName + "Error"
        Layout.fillWidth: true
        Layout.topMargin: 6
        visible: root.errorText.length > 0
        text: root.errorText
        color: Tone.error(root.dark)
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
