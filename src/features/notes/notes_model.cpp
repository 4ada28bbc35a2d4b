#include "notes_model.h"

#include "repos/repos.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/search.h"

#include <algorithm>

NotesModel::NotesModel(QObject* parent) : QAbstractListModel(parent) {
    connect(notesRepoProvider().notifier(), &RepoNotifier::changed, this, &NotesModel::rebuild);
    // Dates and digits change with the language.
    connect(&Localization::instance(), &Localization::languageChanged, this, &NotesModel::rebuild);
    rebuild();
}

void NotesModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
    rebuild();
}

std::vector<NoteItem> NotesModel::ordered(std::vector<NoteItem> notes) {
    std::stable_sort(notes.begin(), notes.end(), [](const NoteItem& a, const NoteItem& b) {
        if (a.pinned != b.pinned) return a.pinned;
        return a.updatedAt > b.updatedAt;
    });
    return notes;
}

QString NotesModel::displayTitle(const NoteItem& note) {
    return note.title.isEmpty() ? Formats::date(note.updatedAt) : note.title;
}

void NotesModel::rebuild() {
    const auto list = notesRepoProvider().items();
    const SearchQuery query(searchText_);
    std::vector<NoteItem> kept;
    kept.reserve(std::size_t(list->size()));
    for (const NoteItem& n : *list)
        if (query.isEmpty() || query.matches({n.title, n.body})) kept.push_back(n);
    beginResetModel();
    rows_ = ordered(std::move(kept));
    total_ = int(list->size());
    endResetModel();
    emit contentChanged();
}

int NotesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant NotesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NoteItem& n = rows_[std::size_t(index.row())];
    switch (role) {
        case UuidRole:
            return n.uuid;
        case Qt::DisplayRole:
        case TitleRole:
            return displayTitle(n);
        case UntitledRole:
            return n.title.isEmpty();
        case BodyRole:
            return n.body;
        case PinnedRole:
            return n.pinned;
        case DateRole:
            return Formats::shortDate(n.updatedAt);
        case ProjectUuidRole:
            return n.projectUuid ? QVariant(*n.projectUuid) : QVariant();
        default:
            return {};
    }
}

QHash<int, QByteArray> NotesModel::roleNames() const {
    return {{UuidRole, "uuid"},
            {TitleRole, "title"},
            {UntitledRole, "untitled"},
            {BodyRole, "body"},
            {PinnedRole, "pinned"},
            {DateRole, "date"},
            {ProjectUuidRole, "projectUuid"}};
}

QString NotesModel::uuidAt(int row) const {
    return row >= 0 && row < count() ? rows_[std::size_t(row)].uuid : QString();
}
