import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One row of a settings card: icon, title, optional subtitle, and at the end a value text, a
// switch or a chevron. A switch does not flip itself: it shows `on`, and the owner changes
// that once the step behind it is done.
ItemDelegate {
    id: row
    property string glyph
    property string title
    property string subtitle
    property string value
    property bool showSwitch: false
    property bool on: false
    property bool chevron: !showSwitch
    property color tone: Theme.foreground
    // A line above the row, for every row of a card but the first.
    property bool divider: true
    signal activated()

    width: parent ? parent.width : 0
    leftPadding: Theme.spacingM
    rightPadding: Theme.spacingM
    topPadding: Theme.spacing
    bottomPadding: Theme.spacing
    onClicked: activated()
    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title
    // A switch row is read as one toggle with its state; its switch is not read a second time.
    Accessible.role: showSwitch ? Accessible.CheckBox : Accessible.ListItem
    Accessible.checkable: showSwitch
    Accessible.checked: showSwitch && on

    Rectangle {
        visible: row.divider
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.spacingM
        anchors.rightMargin: Theme.spacingM
        height: 1
        color: Theme.outline
    }

    contentItem: RowLayout {
        spacing: 14
        AppIcon {
            glyph: row.glyph
            size: Theme.icon
            color: row.tone === Theme.foreground ? Theme.primary : row.tone
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingTiny
            Label {
                objectName: row.objectName + "Title"
                Layout.fillWidth: true
                text: row.title
                color: row.tone
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
            Label {
                objectName: row.objectName + "Subtitle"
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: Theme.fontSmall
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
        Label {
            objectName: row.objectName + "Value"
            visible: row.value.length > 0
            text: row.value
            color: Theme.muted
        }
        Switch {
            objectName: row.objectName + "Switch"
            visible: row.showSwitch
            checkable: false
            checked: row.on
            Accessible.ignored: true
            Accessible.name: row.title
            onClicked: row.activated()
        }
        AppIcon {
            visible: row.chevron
            glyph: "chevron_right"
            directional: true
            size: Theme.iconS
            color: Theme.muted
        }
    }
}
