pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// A searchable list of options ({ value, label, subtitle }). Options whose value is none are
// always offered; the others while they match the query.
AppSheet {
    id: sheet
    objectName: "searchableSheet"
    property var options: []
    property var selected
    property string query
    readonly property var shown: options.filter(o => Sheets.isNone(o.value)
                                                    || Fmt.searchMatches(query, [o.label || "", o.subtitle || ""]))
    readonly property bool noMatch: !Fmt.searchIsEmpty(query) && shown.every(o => Sheets.isNone(o.value))
    bodyPadding: Theme.spacing
    bodyBottomPadding: 12

    SearchField {
        id: search
        width: parent.width
        onSearch: (text) => sheet.query = text
        Component.onCompleted: input.forceActiveFocus()
    }

    Label {
        objectName: "searchNoMatch"
        visible: sheet.noMatch
        width: parent.width
        topPadding: 6
        bottomPadding: Theme.spacingTiny
        text: L10n.t("common.search_no_match")
        font.pixelSize: Theme.fontLabel
        horizontalAlignment: Text.AlignHCenter
        color: Theme.muted
    }

    ListView {
        id: list
        objectName: "searchableList"
        width: parent.width
        height: Math.min(Math.max(contentHeight, 56),
                         sheet.maxBodyHeight - search.height - (sheet.noMatch ? 30 : 0) - 24)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.shown
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: row
            required property int index
            required property var modelData
            readonly property bool isSelected: Sheets.sameValue(modelData.value, sheet.selected)
            objectName: "searchOption_" + index
            width: list.width
            height: (modelData.subtitle || "").length > 0 ? 58 : 48
            leftPadding: 14
            rightPadding: 14
            contentItem: RowLayout {
                spacing: Theme.spacingS
                Column {
                    Layout.fillWidth: true
                    spacing: 1
                    Label {
                        width: parent.width
                        text: row.modelData.label || ""
                        font.bold: row.isSelected
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        width: parent.width
                        visible: text.length > 0
                        text: row.modelData.subtitle || ""
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: Theme.fontSmall
                        color: Theme.muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                AppIcon {
                    glyph: "check"
                    size: Theme.iconM
                    visible: row.isSelected
                    color: Theme.primary
                }
            }
            background: Rectangle {
                radius: Theme.radius
                color: row.isSelected ? Theme.tint(Theme.primary, 0.08)
                     : row.down ? Theme.field
                     : row.hovered || row.visualFocus ? Theme.tint(Theme.foreground, 0.05) : "transparent"
            }
            onClicked: sheet.finish(modelData)
        }
    }
}
