import QtQuick
import Zelvant

// The ledger's sheets, as show… functions over a calling view; the result goes to the optional
// callback once the sheet has closed. The bodies stand in until the ledger lands.
QtObject {
    // options: { existing: ledger entry uuid, presetDate: Date }
    function showLedgerEntryForm(context, options, onResult) { return null }
}
