import QtQuick
import QtQuick.Layouts
import Zelvant

// A bordered surface holding a column of content, the one card of the screens (the shape of
// a form card): children are laid out top to bottom and take the card's inner width.
Rectangle {
    id: card
    default property alias content: column.data
    property real padding: Theme.spacingM
    property real verticalPadding: card.padding
    property alias spacing: column.spacing

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * card.verticalPadding
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: card.padding
        anchors.rightMargin: card.padding
        anchors.topMargin: card.verticalPadding
        anchors.bottomMargin: card.verticalPadding
        spacing: Theme.spacingS
    }
}
