#pragma once

#include "models/note_item.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <vector>

// The notes page: every live note, pinned ones first and then the newest edit first, narrowed by
// the shared search over title and body. Follows the notes repository and the language live.
class NotesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY contentChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY contentChanged)
    // No note at all (the page's empty state), versus notes that the search hides (no match).
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY contentChanged)

public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        TitleRole,     // the title, or the date of the last edit for an untitled note
        UntitledRole,  // true when TitleRole holds the date
        BodyRole,
        PinnedRole,
        DateRole,  // short date of the last edit
        ProjectUuidRole,
    };
    Q_ENUM(Role)

    explicit NotesModel(QObject* parent = nullptr);

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    int count() const { return int(rows_.size()); }
    int totalCount() const { return total_; }
    bool empty() const { return total_ == 0; }
    bool noMatch() const { return total_ > 0 && rows_.empty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QString uuidAt(int row) const;

    // The page's order: pinned first, then `updated_at` newest first; equal ones keep their order.
    static std::vector<NoteItem> ordered(std::vector<NoteItem> notes);
    // The card's title: the note's own, or the date of its last edit.
    static QString displayTitle(const NoteItem& note);

signals:
    void searchTextChanged();
    void contentChanged();

private:
    void rebuild();

    QString searchText_;
    std::vector<NoteItem> rows_;
    int total_ = 0;
};
