#pragma once

#include "models/note_item.h"
#include "record_list_model.h"
#include "repos/repositories.h"

#include <QQmlEngine>

#include <vector>

// The notes page: every live note, pinned ones first and then the newest edit first, narrowed by
// the shared search over title and body.
class NotesModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role {
        TitleRole = FirstRecordRole,  // the note's own, or the date of its last edit
        UntitledRole,                 // true when TitleRole holds the date
        BodyRole,
        PinnedRole,
        DateRole,         // short date of the last edit
        ProjectUuidRole,  // null for none
    };
    Q_ENUM(Role)

    explicit NotesModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit NotesModel(Repositories& repos, QObject* parent = nullptr);

    // The page's order: pinned first, then `updated_at` newest first; equal ones keep their order.
    static std::vector<NoteItem> ordered(std::vector<NoteItem> notes);
    // The card's title: the note's own, or the date of its last edit.
    static QString displayTitle(const NoteItem& note);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    Repositories& repos_;
};
