#pragma once

#include "record_list_model.h"
#include "search/global_search.h"

#include <QQmlEngine>

// The rows of the search palette: the best records of each kind for the typed text, grouped by
// kind (the group with the best hit first), display-ready.
class GlobalSearchModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role {
        KindRole = FirstRecordRole,  // GlobalSearch::Kind as a number; QML picks the screen by it
        GroupRole,                   // the kind's heading (the list's section)
        TitleRole,
        DetailRole,
        GroupTotalRole,  // how many records of the kind match, in the interface's digits
        FirstRole,       // the first row of its group: it carries the heading
    };
    Q_ENUM(Role)

    // GlobalSearch::Kind for QML.
    enum Kind { Client, Project, Task, Invoice, Payment, Expense, Note, Ledger };
    Q_ENUM(Kind)

    // The best hits shown per kind.
    static constexpr int kPerKind = 5;

    explicit GlobalSearchModel(QObject* parent = nullptr);
    GlobalSearchModel(GlobalSearch& search, QObject* parent);

    Q_INVOKABLE int kindAt(int row) const;
    // Brings the index up to date before the first keystroke (when the palette opens).
    Q_INVOKABLE void prepare() { search_.prepare(); }
    // The translation key of a kind's heading.
    static QString groupKey(GlobalSearch::Kind kind);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    GlobalSearch& search_;
};
