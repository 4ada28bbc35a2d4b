pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// The list of options of an OptionPicker. It opens with the current option as the third row.
AppSheet {
    id: sheet
    objectName: "optionSheet"
    property var options: []
    property var current
    property var label: function(o) { return String(o) }
    readonly property int currentIndex: {
        for (let i = 0; i < options.length; ++i)
            if (Sheets.sameValue(options[i], current)) return i
        return -1
    }
    // The current option as the third row, once the list has its height.
    function scrollToCurrent() {
        list.forceLayout()
        list.contentY = Math.min(Fmt.optionSheetOffset(currentIndex), Math.max(0, options.length * 48 - list.height))
    }
    onAboutToShow: scrollToCurrent()
    onOpened: scrollToCurrent()
    bodyPadding: Theme.spacingS
    bodyTopPadding: 4
    bodyBottomPadding: 12

    ListView {
        id: list
        objectName: "optionList"
        width: parent.width
        height: Math.min(sheet.options.length * 48, sheet.maxBodyHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.options
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: row
            required property int index
            required property var modelData
            readonly property bool isCurrent: index === sheet.currentIndex
            objectName: "option_" + index
            width: list.width
            height: 48
            leftPadding: Theme.spacingM
            rightPadding: Theme.spacingM
            contentItem: RowLayout {
                spacing: Theme.spacingS
                Label {
                    Layout.fillWidth: true
                    text: sheet.label.call(null, row.modelData)
                    font.bold: row.isCurrent
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
                AppIcon {
                    glyph: "check"
                    size: Theme.iconM
                    visible: row.isCurrent
                    color: Theme.primary
                }
            }
            background: Rectangle {
                radius: Theme.radius
                color: row.isCurrent ? Theme.tint(Theme.primary, 0.08)
                     : row.down ? Theme.field
                     : row.hovered || row.visualFocus ? Theme.tint(Theme.foreground, 0.05) : "transparent"
            }
            onClicked: sheet.finish(modelData)
        }
    }
}
