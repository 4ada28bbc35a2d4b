pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The people and companies the user works for, by name, searchable. A card opens the client's
// sheet (contact, messengers with a payment reminder, account and statement, projects); a long
// press deletes the client with what belongs to it, with undo. A page for the root navigator
// (Route.Clients).
ScreenPage {
    id: page
    objectName: "clientsScreen"
    namePrefix: "clients"
    title: L10n.t("clients.title")

    ClientsModel { id: clients }
    // A record to open once the page is shown (the search palette leads here).
    property string openClientUuid: ""
    StackView.onActivated: if (page.openClientUuid.length > 0) {
        const uuid = page.openClientUuid
        page.openClientUuid = ""
        Qt.callLater(page.showClientDetail, uuid)
    }
    model: clients
    searchHint: L10n.t("clients.search_hint")
    emptyIcon: "people"
    emptyTitle: L10n.t("clients.empty")
    emptySubtitle: L10n.t("clients.empty_sub")
    addToolTip: L10n.t("clients.new")
    addIcon: "person_add"

    onAddRequested: page.showClientForm("", null)
    onOpenRequested: (uuid) => page.showClientDetail(uuid)
    onDeleteRequested: (uuid) => page.deleteClient(uuid)

    // A new client (empty uuid) or an existing one; the result is the saved client's uuid.
    function showClientForm(uuid, onResult) {
        return Sheets.showAppSheet(page, formSheet, { clientUuid: uuid || "" }, onResult)
    }

    // The client's sheet; what it asks for happens once it has closed.
    function showClientDetail(uuid) {
        return Sheets.showAppSheet(page, detailSheet, { clientUuid: uuid }, function(result) {
            if (!result || !page) return
            if (result.action === "edit") page.showClientForm(uuid, null)
            else if (result.action === "delete") page.deleteClient(uuid)
            else if (result.action === "project") Nav.open(Route.ProjectDetail, { projectUuid: result.uuid })
        })
    }

    // Asks with what would go too, then deletes and offers undo.
    function deleteClient(uuid) {
        return Sheets.deleteWithUndo(page, Records.clientConfirmMessage(uuid), false,
                                     () => Records.deleteClient(uuid), null)
    }

    Component {
        id: formSheet
        ClientFormSheet {}
    }
    Component {
        id: detailSheet
        ClientDetailSheet {}
    }

    delegate: ClientCard {
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        onOpen: (uuid) => page.showClientDetail(uuid)
        onRemove: (uuid) => page.deleteClient(uuid)
    }
}
