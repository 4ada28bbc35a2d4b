import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// The frame of the sign-in screens: an optional title bar with a back arrow, then a centred,
// scrollable column at most 420 wide.
Page {
    id: page
    property string barTitle
    property bool showBar: true
    default property alias content: column.data
    readonly property bool dark: Material.theme === Material.Dark

    header: ToolBar {
        objectName: "authTitleBar"
        visible: page.showBar
        height: visible ? implicitHeight : 0
        Material.elevation: 0
        background: Rectangle { color: page.Material.backgroundColor }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 4
            ToolButton {
                objectName: "backButton"
                ToolTip.visible: hovered
                ToolTip.text: L10n.t("common.back")
                contentItem: Item {
                    implicitWidth: 24
                    implicitHeight: 24
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: "arrow_back"
                        directional: true
                    }
                }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Label {
                Layout.fillWidth: true
                text: page.barTitle
                font.pixelSize: 17
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(420, flick.width - 40)
            x: (flick.width - width) / 2
            // Short forms sit in the middle of the window, long ones start at the top.
            y: Math.max(32, (flick.height - implicitHeight) / 2)
            spacing: 14
        }
    }
}
