import QtQuick
import QtQuick.Controls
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
    spacing: 0

    FieldLabel {
        Layout.fillWidth: true
        text: root.label
    }
    // The field and, beside it rather than inside it (a screen reader lists a field's children,
    // shown or not), the eye button of a password.
    Item {
        Layout.fillWidth: true
        implicitHeight: input.implicitHeight
        LayoutMirroring.enabled: root.ltr ? false : root.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true

        TextField {
            id: input
            objectName: root.objectName + "Input"
            anchors.left: parent.left
            anchors.right: parent.right
            // The start edge: a mirrored field turns AlignLeft to the right by itself.
            horizontalAlignment: TextInput.AlignLeft
            // The label is the field's name; the placeholder is only an example. Qt reports no
            // name for a password field, so there the label is also its description.
            Accessible.name: root.label
            Accessible.description: root.password ? root.label : placeholderText
            echoMode: root.password && !root.revealed ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            selectByMouse: true
            leftPadding: 14
            rightPadding: root.password ? 48 : 14
            topPadding: Theme.spacing
            bottomPadding: Theme.spacing
            background: Rectangle {
                implicitHeight: Theme.fieldHeight
                radius: Theme.radius
                color: Theme.field
                border.width: input.activeFocus ? 2 : (root.errorText.length > 0 ? 1 : 0)
                border.color: root.errorText.length > 0 ? Theme.error : Theme.primary
            }
            onAccepted: root.accepted()
        }
        ToolButton {
            objectName: root.objectName + "Eye"
            visible: root.password
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            Accessible.name: root.revealed ? L10n.t("auth.hide_password") : L10n.t("auth.show_password")
            ToolTip.visible: hovered
            ToolTip.text: root.revealed ? L10n.t("auth.hide_password") : L10n.t("auth.show_password")
            contentItem: Item {
                implicitWidth: 22
                implicitHeight: 22
                AppIcon {
                    anchors.centerIn: parent
                    glyph: root.revealed ? "visibility_off" : "visibility"
                    size: Theme.icon
                    color: Theme.muted
                }
            }
            onClicked: root.revealClicked()
        }
    }
    Label {
        objectName: root.objectName + "Error"
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingXs + 2
        visible: root.errorText.length > 0
        text: root.errorText
        color: Theme.error
        font.pixelSize: Theme.fontSmall
        wrapMode: Text.Wrap
    }
}
