import QtQuick
import Zelvant

// The personal ledger: the finance screen's fifth tab. Stands in until the ledger lands.
Item {
    EmptyState {
        anchors.centerIn: parent
        width: parent.width
        icon: "wallet"
        title: L10n.t("finance.tab_ledger")
        subtitle: L10n.t("home.placeholder")
    }
}
