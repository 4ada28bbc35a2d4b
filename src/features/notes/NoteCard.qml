pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One note: pin, title (or its date), last edit, up to four lines of body. A swipe from the end
// side deletes after a question; a long press deletes with its own question; both offer undo.
SwipeDelegate {
    id: card
    objectName: "note-" + uuid

    required property string uuid
    required property string title
    required property bool untitled
    required property string body
    required property bool pinned
    required property string date
    signal open(string uuid)
    // Asks first unless `confirmed`; offers undo.
    function remove(confirmed) {
        const id = card.uuid
        return Sheets.deleteWithUndo(card, "", confirmed, () => Records.remove("notes", id), null)
    }

    padding: Theme.spacingM
    topPadding: Theme.spacingM - 2
    bottomPadding: Theme.spacingM - 2
    Accessible.name: card.title
    onClicked: card.open(card.uuid)
    onPressAndHold: card.remove(false)

    // The delete side is the end side, whatever the direction of the text.
    swipe.left: card.mirrored ? deleteBehind : null
    swipe.right: card.mirrored ? null : deleteBehind
    swipe.onCompleted: {
        const id = card.uuid
        Sheets.deleteWithUndo(card, "", false, () => Records.remove("notes", id), function(deleted) {
            if (!deleted && card) card.swipe.close()
        })
    }

    Component {
        id: deleteBehind
        Rectangle {
            objectName: "noteDeleteBehind"
            width: card.width
            height: card.height
            radius: Theme.radiusCard
            color: Theme.destructive
            AppIcon {
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingXl
                anchors.verticalCenter: parent.verticalCenter
                glyph: "delete"
                color: Theme.primaryText
            }
        }
    }

    background: Rectangle {
        radius: Theme.radiusCard
        color: card.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: Theme.outline
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingXs + 2
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs + 2
            AppIcon {
                objectName: "notePinned"
                visible: card.pinned
                glyph: "pin_filled"
                size: Theme.iconXs
                color: Theme.primary
            }
            Label {
                objectName: "noteTitle"
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                // At the start edge whatever script the title is in, so the row keeps its order.
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "noteDate"
                text: card.date
                font.pixelSize: Theme.fontCaption
                color: Theme.muted
            }
        }
        Label {
            objectName: "noteBody"
            Layout.fillWidth: true
            visible: card.body.length > 0
            text: card.body
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            color: Theme.muted
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.lines(font.pixelSize, Theme.bodyLine)
        }
    }
}
