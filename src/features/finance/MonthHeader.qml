import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The header of a month's group: the month, a badge with the count, a thin rule and the sum.
// The first header of a list sits closer to the top.
Item {
    id: header
    property string title
    property string countText
    property string sumText
    property bool first: false
    // Read as one heading: the month, its count and its sum.
    Accessible.role: Accessible.Heading
    Accessible.name: title + (countText.length > 0 ? ", " + countText : "") + (sumText.length > 0 ? ", " + sumText : "")

    implicitHeight: (first ? 14 : 22) + row.implicitHeight + Theme.spacingS
    RowLayout {
        id: row
        Accessible.ignored: true
        y: header.first ? 14 : 22
        width: parent.width
        spacing: Theme.spacingS
        Label {
            objectName: "monthTitle"
            text: header.title
            font.bold: true
            font.pixelSize: Theme.fontBody
        }
        Rectangle {
            implicitWidth: countLabel.implicitWidth + 14
            implicitHeight: countLabel.implicitHeight + 4
            radius: height / 2
            color: Theme.tint(Theme.foreground, 0.08)
            Label {
                id: countLabel
                anchors.centerIn: parent
                text: header.countText
                font.pixelSize: Theme.fontCaption
                font.bold: true
                color: Theme.muted
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.outline
        }
        Label {
            objectName: "monthSum"
            text: header.sumText
            font.pixelSize: Theme.fontSmall
            font.bold: true
            color: Theme.muted
        }
    }
}
