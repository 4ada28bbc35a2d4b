import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// A collapsible card of filters. The header shows how many are active and offers to clear
// them; it starts collapsed and keeps its state while it lives.
Rectangle {
    id: card
    objectName: "filterCard"
    property int activeCount: 0
    property bool expanded: false
    default property alias content: body.data
    signal clear()

    implicitWidth: 360
    implicitHeight: header.height + (expanded ? body.implicitHeight + 16 : 0)
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutCubic } }

    AbstractButton {
        id: header
        objectName: "filterHeader"
        width: parent.width
        height: 52
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: card.activeCount > 0 ? L10n.t("common.filters") + " " + Fmt.number(card.activeCount)
                                              : L10n.t("common.filters")
        onClicked: card.expanded = !card.expanded
        background: Rectangle {
            radius: card.radius
            color: header.hovered ? Theme.tint(Theme.foreground, 0.04) : "transparent"
            border.width: header.visualFocus ? 1.5 : 0
            border.color: Theme.primary
        }
        contentItem: RowLayout {
            spacing: 10
            AppIcon {
                Layout.leftMargin: Theme.spacingM
                glyph: "filter"
                size: Theme.iconM
                color: card.activeCount > 0 ? Theme.primary : Theme.muted
            }
            Label {
                text: L10n.t("common.filters")
                horizontalAlignment: Text.AlignLeft
                font.bold: true
            }
            StatusChip {
                objectName: "filterCount"
                visible: card.activeCount > 0
                text: Fmt.number(card.activeCount)
                color: Theme.primary
            }
            Item { Layout.fillWidth: true }
            Button {
                font.capitalization: Font.MixedCase
                objectName: "filterClear"
                visible: card.activeCount > 0
                flat: true
                text: L10n.t("common.filter_clear")
                Material.foreground: Theme.primary
                topInset: 0
                bottomInset: 0
                onClicked: card.clear()
            }
            AppIcon {
                Layout.rightMargin: 14
                glyph: "chevron_down"
                size: Theme.iconM
                color: Theme.muted
                rotation: card.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: Theme.durationShort } }
            }
        }
    }

    Column {
        id: body
        objectName: "filterBody"
        x: 16
        y: header.height
        width: parent.width - 32
        spacing: Theme.spacing
        visible: card.expanded
    }
}
