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
    // The route that opened the page (Nav sets it).
    property int route: -1
    property bool showBar: true
    // What a screen reader calls the page.
    property string pageName: barTitle
    Accessible.name: pageName
    default property alias content: column.data

    header: ToolBar {
        objectName: "authTitleBar"
        visible: page.showBar
        height: visible ? implicitHeight : 0
        Material.elevation: 0
        background: Rectangle { color: Theme.background }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacingXs
            anchors.rightMargin: Theme.spacingM
            spacing: Theme.spacingXs
            ToolButton {
                objectName: "backButton"
                Accessible.name: L10n.t("common.back")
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
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: Theme.fontTitle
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
            width: Math.min(Theme.formWidth, flick.width - 2 * Theme.spacingL)
            x: (flick.width - width) / 2
            // Short forms sit in the middle of the window, long ones start at the top.
            y: Math.max(Theme.spacingXxl, (flick.height - implicitHeight) / 2)
            spacing: Theme.spacing + 2
        }
    }
}
