import QtQuick
import Zelvant

// The finance screen's invoices tab. Stands in until the invoices land.
Item {
    EmptyState {
        anchors.centerIn: parent
        width: parent.width
        icon: "payments"
        title: L10n.t("finance.tab_invoices")
        subtitle: L10n.t("home.placeholder")
    }
}
