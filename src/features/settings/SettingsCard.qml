import QtQuick
import Zelvant

// A card of settings rows with a thin divider between visible rows.
Rectangle {
    id: card
    default property alias rows: column.data
    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline
    clip: true

    Column {
        id: column
        width: parent.width
    }
}
