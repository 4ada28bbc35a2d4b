import QtQuick
import QtQuick.Controls
import Zelvant

// A filled, rounded search field. Each edit restarts a 220 ms timer and `search(text)` reports
// the text when it fires; Enter and the clear button report at once.
Rectangle {
    id: field
    objectName: "searchField"
    property string initialText
    property string hint: L10n.t("common.search")
    property alias text: input.text
    property alias input: input
    readonly property int debounceMs: 220
    signal search(string text)

    function clear() {
        debounce.stop()
        input.clear()
        search("")
    }

    implicitHeight: 44
    implicitWidth: 280
    radius: Theme.radiusMedium
    color: Theme.field
    border.width: input.activeFocus ? 2 : 0
    border.color: Theme.primary

    onInitialTextChanged: if (initialText !== input.text) input.text = initialText
    Component.onCompleted: input.text = initialText

    Timer {
        id: debounce
        objectName: "searchDebounce"
        interval: field.debounceMs
        onTriggered: field.search(input.text)
    }

    AppIcon {
        id: glass
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing
        anchors.verticalCenter: parent.verticalCenter
        glyph: "search"
        size: 19
        color: Theme.muted
    }

    TextField {
        id: input
        objectName: "searchInput"
        anchors.left: glass.right
        anchors.right: clearButton.visible ? clearButton.left : parent.right
        anchors.leftMargin: Theme.spacingXs
        anchors.rightMargin: clearButton.visible ? 0 : 12
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: field.hint
        // A placeholder is only a description to a screen reader.
        Accessible.name: field.hint
        // Empty, the caret waits at the interface's start edge (the mirrored AlignLeft). Written,
        // a line edit reads its alignment relative to the text's own direction, so the mirrored
        // AlignRight lets the query keep to its own start.
        horizontalAlignment: length === 0 || !LayoutMirroring.enabled ? TextInput.AlignLeft : TextInput.AlignRight
        background: null
        topPadding: Theme.spacingS
        bottomPadding: Theme.spacingS
        leftPadding: Theme.spacingXs
        rightPadding: Theme.spacingXs
        selectByMouse: true
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextEdited: debounce.restart()
        onAccepted: {
            debounce.stop()
            field.search(text)
        }
        Keys.onEscapePressed: (event) => {
            if (text.length > 0) field.clear()
            else event.accepted = false
        }
    }

    ToolButton {
        id: clearButton
        objectName: "searchClear"
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingTiny
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length > 0
        width: 40
        height: 40
        padding: 0
        focusPolicy: Qt.TabFocus
        Accessible.name: L10n.t("common.filter_clear")
        contentItem: Item {
            AppIcon {
                anchors.centerIn: parent
                glyph: "clear"
                size: Theme.iconS
                color: Theme.muted
            }
        }
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: L10n.t("common.filter_clear")
        onClicked: field.clear()
    }
}
