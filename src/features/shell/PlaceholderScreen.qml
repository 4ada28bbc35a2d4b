import QtQuick
import Zelvant

// Stands in for a pushed screen of the route table that has not landed yet.
ScreenPage {
    id: page
    objectName: "placeholderScreen"
    namePrefix: "placeholder"
    title: L10n.t(Route.titleKey(page.route))
    searchable: false
    canAdd: false

    EmptyState {
        anchors.centerIn: parent
        width: parent.width
        icon: "grid"
        title: page.title
        subtitle: L10n.t("home.placeholder")
    }
}
