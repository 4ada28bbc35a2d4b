/*
 * Lists the notes that match the search text, in the page's order. A change in the notes
 * repository is followed, and collect() then filters first and sorts only what is left. The values
 * in a row are positional and must match the Role enum.
 */
#include "notes_model.h"

#include "app_context.h"
#include "utils/formats.h"
#include "utils/search.h"

#include <algorithm>

NotesModel::NotesModel(QObject* parent) : NotesModel(app().repos(), parent) {}

NotesModel::NotesModel(Repositories& repos, QObject* parent)
    : RecordListModel(parent), repos_(repos) {
    follow(repos_.notes().notifier());
    refresh();
}

std::vector<NoteItem> NotesModel::ordered(std::vector<NoteItem> notes) {
    std::stable_sort(notes.begin(), notes.end(), [](const NoteItem& a, const NoteItem& b) {
        // Pinned decides first; the edit time is compared only between two notes with the same pin
        // state.
        if (a.pinned != b.pinned) return a.pinned;
        return a.updatedAt > b.updatedAt;
    });
    return notes;
}

QString NotesModel::displayTitle(const NoteItem& note) {
    return note.title.isEmpty() ? Formats::date(note.updatedAt) : note.title;
}

std::vector<RecordListModel::Row> NotesModel::collect(int& total) const {
    const auto list = repos_.notes().items();
    // Taken before the search, so total is the number of notes and not of matches.
    total = int(list->size());
    const SearchQuery query(searchText());
    std::vector<NoteItem> kept;
    kept.reserve(std::size_t(list->size()));
    // An empty query keeps all notes; otherwise title and body are both handed to the match.
    for (const NoteItem& n : *list)
        if (query.isEmpty() || query.matches({n.title, n.body})) kept.push_back(n);
    std::vector<Row> rows;
    rows.reserve(kept.size());
    // The kept notes are moved into the sort, which avoids copying their texts again.
    for (const NoteItem& n : ordered(std::move(kept)))
        rows.push_back({n.uuid,
                        {displayTitle(n), n.title.isEmpty(), n.body, n.pinned,
                         Formats::shortDate(n.updatedAt),
                         n.projectUuid ? QVariant(*n.projectUuid) : QVariant()}});
    return rows;
}

QHash<int, QByteArray> NotesModel::recordRoles() const {
    return {{TitleRole, "title"},   {UntitledRole, "untitled"}, {BodyRole, "body"},
            {PinnedRole, "pinned"}, {DateRole, "date"},         {ProjectUuidRole, "projectUuid"}};
}
