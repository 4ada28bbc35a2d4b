import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The head of one (kind, category) group: icon and label, the number of items, a thin rule,
// the signed total and, in the month view, the change against last month.
Item {
    id: header
    property string icon
    property string label
    property string count
    property string total
    property bool income: false
    property string change
    // The list's first header sits closer to what is above it.
    property bool first: false

    implicitHeight: row.implicitHeight + (first ? Theme.spacingXs : Theme.spacingL) + Theme.spacingXs

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacingXs
        spacing: Theme.spacingS
        AppIcon {
            glyph: header.icon
            size: Theme.iconS
            color: Theme.muted
        }
        Label {
            objectName: "ledgerGroupLabel"
            text: header.label
            font.bold: true
            color: Theme.muted
            elide: Text.ElideRight
            Layout.maximumWidth: row.width * 0.45
        }
        Rectangle {
            implicitWidth: Math.max(countLabel.implicitWidth + 12, 20)
            implicitHeight: 20
            radius: 10
            color: Theme.field
            Label {
                id: countLabel
                anchors.centerIn: parent
                text: header.count
                font.pixelSize: Theme.fontCaption
                font.bold: true
                color: Theme.muted
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.minimumWidth: Theme.spacingS
            implicitHeight: 1
            color: Theme.outline
        }
        Label {
            objectName: "ledgerGroupTotal"
            text: header.total
            font.bold: true
            color: header.income ? Theme.success : Theme.foreground
        }
        Label {
            objectName: "ledgerGroupChange"
            visible: header.change.length > 0
            text: header.change
            font.pixelSize: Theme.fontSmall
            color: Theme.muted
        }
    }
}
