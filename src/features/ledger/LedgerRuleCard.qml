import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One ledger rule: category icon, title, day and amount (paused rules dimmed), the instalment
// line of a rule with an end, and the active switch. Tap edits; long press deletes.
ItemDelegate {
    id: card
    property string uuid
    property string glyph
    property string title
    property string day
    property string amount
    property bool income: false
    property bool active: true
    property string instalment
    signal open(string uuid)
    signal remove(string uuid)
    signal activeToggled(string uuid, bool active)

    readonly property color tone: !active ? Theme.tint(Theme.foreground, 0.45)
                                          : income ? Theme.success : Theme.foreground

    padding: Theme.spacingS
    leftPadding: Theme.spacingM
    rightPadding: Theme.spacingXs
    Accessible.name: card.title
    onClicked: card.open(card.uuid)
    onPressAndHold: card.remove(card.uuid)

    background: Rectangle {
        radius: Theme.radius
        color: card.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: Theme.outline
    }

    contentItem: RowLayout {
        spacing: Theme.spacing
        AppIcon {
            Layout.alignment: Qt.AlignVCenter
            glyph: card.glyph
            size: Theme.iconM
            color: card.tone
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                color: card.active ? Theme.foreground : Theme.muted
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    text: card.day + Fmt.dot
                    font.pixelSize: Theme.fontSmall
                    color: Theme.muted
                }
                Label {
                    objectName: "ledgerRuleAmount-" + card.uuid
                    text: card.amount
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                    color: card.tone
                }
                Label {
                    objectName: "ledgerRulePaused-" + card.uuid
                    visible: !card.active
                    text: Fmt.dot + L10n.t("ledger.paused")
                    font.pixelSize: Theme.fontSmall
                    color: Theme.muted
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                objectName: "ledgerRuleInstalment-" + card.uuid
                Layout.fillWidth: true
                visible: card.instalment.length > 0
                text: card.instalment
                font.pixelSize: Theme.fontSmall
                color: Theme.primary
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Switch {
            objectName: "ledgerRuleActive-" + card.uuid
            Layout.alignment: Qt.AlignVCenter
            checked: card.active
            Accessible.name: card.title
            onToggled: {
                const on = checked
                // The record decides: the switch follows the saved rule again.
                checked = Qt.binding(() => card.active)
                card.activeToggled(card.uuid, on)
            }
        }
    }
}
