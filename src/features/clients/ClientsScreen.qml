import QtQuick
import Zelvant

// The clients list; stands in until the clients screen lands.
ScreenPage {
    id: page
    objectName: "clientsScreen"
    namePrefix: "clients"
    title: L10n.t(Route.titleKey(page.route))
    searchable: false
    canAdd: false

    EmptyState {
        anchors.centerIn: parent
        width: parent.width
        icon: "people"
        title: page.title
        subtitle: L10n.t("home.placeholder")
    }
}
