pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvant

// Free notes, pinned first, searchable, edited in a sheet and deleted with undo. A page for the
// root navigator.
Page {
    id: page
    objectName: "notesScreen"
    title: L10n.t("notes.title")
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool wide: width >= 900
    readonly property alias model: notes

    NotesModel { id: notes }

    // The sheet, or null when the page is not shown. Result: true once saved.
    function showNoteForm(uuid) {
        return Sheets.showAppSheet(page, noteForm, { noteUuid: uuid || "" })
    }

    Component {
        id: noteForm
        NoteFormSheet {}
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: page.wide ? 12 : 4
            anchors.rightMargin: 12
            spacing: 4
            ToolButton {
                objectName: "notesBack"
                visible: page.StackView.index > 0
                onClicked: page.StackView.view.pop()
                contentItem: Item {
                    AppIcon {
                        anchors.centerIn: parent
                        glyph: "chevron_left"
                        directional: true
                    }
                }
            }
            Label {
                objectName: "notesTitle"
                Layout.fillWidth: true
                leftPadding: page.StackView.index > 0 ? 0 : 12
                text: page.title
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }

    PageFrame {
        anchors.fill: parent

        EmptyState {
            objectName: "notesEmpty"
            anchors.fill: parent
            visible: notes.empty
            icon: "note"
            title: L10n.t("notes.empty")
            subtitle: L10n.t("notes.empty_sub")
            actionLabel: L10n.t("notes.new")
            onAction: page.showNoteForm("")
        }

        ColumnLayout {
            // Long lines read badly: the list keeps a reading width on wide windows.
            width: Math.min(parent.width, 760)
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !notes.empty
            spacing: 12

            SearchField {
                id: search
                objectName: "notesSearch"
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                hint: L10n.t("notes.search_hint")
                initialText: notes.searchText
                onSearch: (text) => notes.searchText = text
            }

            ListView {
                id: list
                objectName: "notesList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !notes.noMatch
                clip: true
                spacing: 10
                leftMargin: 16
                rightMargin: 16
                bottomMargin: 96  // clear of the add button
                model: notes
                delegate: NoteCard {
                    width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                    onOpen: (uuid) => page.showNoteForm(uuid)
                }
                ScrollBar.vertical: ScrollBar {}
            }

            EmptyState {
                objectName: "notesNoMatch"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: notes.noMatch
                icon: "search"
                title: L10n.t("common.search_no_match")
                subtitle: L10n.t("common.search_no_match_sub")
                actionLabel: L10n.t("common.filter_clear")
                actionIcon: "clear"
                onAction: search.clear()
            }
        }
    }

    FloatingAddButton {
        objectName: "notesAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        toolTip: L10n.t("notes.new")
        onClicked: page.showNoteForm("")
    }
}
