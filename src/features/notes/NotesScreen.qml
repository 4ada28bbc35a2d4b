pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zelvant

// Free notes, pinned first, searchable, edited in a sheet and deleted with undo. A page for the
// root navigator (Route.Notes).
ScreenPage {
    id: page
    objectName: "notesScreen"
    namePrefix: "notes"
    title: L10n.t("notes.title")

    NotesModel { id: notes }
    // A record to open once the page is shown (the search palette leads here).
    property string openNoteUuid: ""
    StackView.onActivated: if (page.openNoteUuid.length > 0) {
        const uuid = page.openNoteUuid
        page.openNoteUuid = ""
        Qt.callLater(page.showNoteForm, uuid)
    }
    model: notes
    searchHint: L10n.t("notes.search_hint")
    emptyIcon: "note"
    emptyTitle: L10n.t("notes.empty")
    emptySubtitle: L10n.t("notes.empty_sub")
    addToolTip: L10n.t("notes.new")

    onAddRequested: page.showNoteForm("")
    onOpenRequested: (uuid) => page.showNoteForm(uuid)
    // As a long press: asks first, then offers undo.
    onDeleteRequested: (uuid) => Sheets.deleteWithUndo(page, "", false, () => Records.remove("notes", uuid), null)

    // The sheet, or null when the page is not shown. Result: true once saved.
    function showNoteForm(uuid) {
        return Sheets.showAppSheet(page, noteForm, { noteUuid: uuid || "" })
    }

    Component {
        id: noteForm
        NoteFormSheet {}
    }

    delegate: NoteCard {
        width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
        onOpen: (uuid) => page.showNoteForm(uuid)
    }
}
