pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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

    readonly property bool dark: Material.theme === Material.Dark

    padding: 16
    topPadding: 14
    bottomPadding: 14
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
            radius: 16
            color: Tone.destructive(card.dark)
            AppIcon {
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                glyph: "delete"
                color: "white"
            }
        }
    }

    background: Rectangle {
        radius: 16
        color: card.down ? Qt.darker(Tone.card(card.dark), card.dark ? 0.9 : 1.04) : Tone.card(card.dark)
        border.width: 1
        border.color: Tone.outline(card.dark)
    }

    contentItem: ColumnLayout {
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            AppIcon {
                objectName: "notePinned"
                visible: card.pinned
                glyph: "pin_filled"
                size: 16
                color: card.Material.primary
            }
            Label {
                objectName: "noteTitle"
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                text: card.date
                font.pixelSize: 11
                color: Tone.muted(card.dark)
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
            color: Tone.muted(card.dark)
            lineHeight: 1.2
        }
    }
}
