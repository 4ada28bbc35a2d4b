import QtQuick
import QtQuick.Controls
import Zelvant

// The ledger tab as the finance screen holds it: filling the page under the screen's header,
// with the screen's add button calling the entry form without a preset.
Page {
    id: page
    objectName: "ledgerTestPage"
    readonly property alias tab: tab
    property var lastResult: "none"

    LedgerTab {
        id: tab
        anchors.fill: parent
    }

    FloatingAddButton {
        objectName: "ledgerAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingL
        onClicked: page.addEntry()
    }

    function addEntry() {
        return tab.sheets.showLedgerEntryForm(page, {}, function(r) { page.lastResult = r })
    }
    function openEntry(uuid) {
        return tab.sheets.showLedgerEntryForm(page, { existing: uuid }, function(r) { page.lastResult = r })
    }
    function openRules() { return tab.showRules() }
    function openRuleForm(uuid) { return tab.sheets.showLedgerRuleForm(page, uuid, null) }
}
