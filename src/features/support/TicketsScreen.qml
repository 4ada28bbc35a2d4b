pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// The user's support tickets, loaded from the server when the page opens; a new one is written
// in a sheet. A page for the root navigator (Route.Support).
ScreenPage {
    id: page
    objectName: "ticketsScreen"
    namePrefix: "tickets"
    title: L10n.t("support.title")
    searchable: false

    TicketsModel { id: tickets }
    readonly property alias tickets: tickets
    // Until the first answer there is no list, so neither the empty state nor rows show.
    model: tickets.loaded ? tickets : null
    emptyIcon: "chat"
    emptyTitle: L10n.t("support.empty")
    emptySubtitle: L10n.t("support.empty_sub")
    addToolTip: L10n.t("support.new")
    canAdd: !tickets.failed

    actions: [
        ToolButton {
            objectName: "ticketsRefresh"
            enabled: !tickets.loading
            Accessible.name: L10n.t("support.refresh")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.t("support.refresh")
            icon.source: Theme.iconUrl("refresh")
            onClicked: tickets.load()
        }
    ]

    // Loaded whenever the page comes to the top: when opened, and back from a thread, where
    // replies and closing change what the list shows.
    readonly property bool onTop: StackView.status === StackView.Active
    onOnTopChanged: if (onTop) tickets.load()
    onAddRequested: page.showNewTicket()
    onOpenRequested: (uuid) => page.openTicket(Number(uuid))

    function openTicket(id) {
        return Nav.open(Route.SupportThread, { ticketId: id })
    }

    // The sheet, or null when the page is not shown. Result: the new ticket's number.
    function showNewTicket() {
        return Sheets.showAppSheet(page, newTicket, {}, function(id) {
            if (id === undefined || !page) return
            tickets.load()
            page.openTicket(id)
        })
    }

    Component {
        id: newTicket
        NewTicketSheet {}
    }

    BusyIndicator {
        objectName: "ticketsLoading"
        anchors.centerIn: parent
        visible: tickets.loading
        running: visible
    }

    EmptyState {
        objectName: "ticketsFailed"
        anchors.fill: parent
        visible: tickets.failed
        icon: "cloud_off"
        title: L10n.t("support.load_failed")
        subtitle: L10n.t("support.load_failed_sub")
        actionLabel: L10n.t("common.retry")
        actionIcon: "refresh"
        onAction: tickets.load()
    }

    delegate: TicketCard {
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        onOpen: (uuid) => page.openTicket(Number(uuid))
    }
}
