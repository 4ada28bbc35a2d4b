import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvant

// One ledger entry: the paid toggle, title, category and date with the open state, the
// instalment line of a rule with an end, and the signed amount. Tap opens it; long press
// deletes it with undo.
ItemDelegate {
    id: row
    property string uuid
    property string glyph
    property string title
    property string subtitle
    property string amount
    property bool income: false
    property bool paid: false
    property string openState: ""  // "overdue", "unpaid" or ""
    property string instalment
    signal open(string uuid)
    signal togglePaid(string uuid)
    signal remove(string uuid)

    padding: Theme.spacingS
    leftPadding: Theme.spacingXs
    rightPadding: Theme.spacingM
    Accessible.name: row.title
    onClicked: row.open(row.uuid)
    onPressAndHold: row.remove(row.uuid)

    background: Rectangle {
        radius: Theme.radius
        color: row.down ? Theme.pressedSurface : Theme.surface
        border.width: 1
        border.color: Theme.outline
    }

    contentItem: RowLayout {
        spacing: Theme.spacingXs
        ToolButton {
            objectName: "ledgerPaid-" + row.uuid
            Layout.alignment: Qt.AlignVCenter
            icon.source: row.paid ? Theme.iconUrl("check_circle_filled") : Theme.iconUrl("circle")
            icon.color: row.paid ? Theme.green : Theme.muted
            icon.width: Theme.icon
            icon.height: Theme.icon
            Accessible.name: L10n.t(row.paid ? "ledger.mark_unpaid" : "ledger.mark_paid")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: Accessible.name
            onClicked: row.togglePaid(row.uuid)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "ledgerEntryTitle"
                Layout.fillWidth: true
                text: row.title
                font.bold: true
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingXs
                AppIcon {
                    glyph: row.glyph
                    size: Theme.iconXs
                    color: Theme.muted
                }
                Label {
                    objectName: "ledgerEntrySubtitle"
                    Layout.fillWidth: true
                    // Whole pixels: the layout rounds a fractional width down, and the text
                    // then cuts its last letters with room to spare.
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: row.subtitle
                    font.pixelSize: Theme.fontSmall
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                StatusChip {
                    objectName: "ledgerState-" + row.uuid
                    visible: row.openState.length > 0
                    text: row.openState === "overdue" ? L10n.t("ledger.overdue") : L10n.t("ledger.unpaid")
                    color: row.openState === "overdue" ? Theme.warning : Theme.caution
                    font.pixelSize: Theme.fontCaption
                    topPadding: 1
                    bottomPadding: 1
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                objectName: "ledgerInstalment-" + row.uuid
                Layout.fillWidth: true
                visible: row.instalment.length > 0
                text: row.instalment
                font.pixelSize: Theme.fontSmall
                color: Theme.primary
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Label {
            objectName: "ledgerAmount-" + row.uuid
            Layout.alignment: Qt.AlignVCenter
            text: row.amount
            font.bold: true
            color: row.income && row.paid ? Theme.success : Theme.foreground
            opacity: row.paid ? 1 : 0.55
        }
    }
}
