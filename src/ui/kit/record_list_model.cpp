#include "record_list_model.h"

#include "repos/entity_repo.h"
#include "utils/localization.h"

#include <QSet>

#include <algorithm>

RecordListModel::RecordListModel(QObject* parent) : QAbstractListModel(parent) {
    // Dates, digits and labels change with the language.
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &RecordListModel::refresh);
}

void RecordListModel::follow(RepoNotifier* notifier) {
    connect(notifier, &RepoNotifier::changed, this, &RecordListModel::refresh);
}

void RecordListModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    emit searchTextChanged();
    refresh();
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    if (role == UuidRole) return row.uuid;
    if (role == Qt::DisplayRole) role = displayRole();
    const qsizetype at = role - FirstRecordRole;
    return at >= 0 && at < row.values.size() ? row.values[at] : QVariant();
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    QHash<int, QByteArray> roles = recordRoles();
    roles.insert(UuidRole, "uuid");
    return roles;
}

QString RecordListModel::uuidAt(int row) const {
    return row >= 0 && row < count() ? rows_[std::size_t(row)].uuid : QString();
}

int RecordListModel::rowOf(const QString& uuid) const {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const Row& r) { return r.uuid == uuid; });
    return it == rows_.end() ? -1 : int(it - rows_.begin());
}

void RecordListModel::refresh() {
    int total = 0;
    std::vector<Row> next = collect(total);
    total_ = total;
    apply(std::move(next));
    emit contentChanged();
}

void RecordListModel::reset(std::vector<Row> next) {
    beginResetModel();
    rows_ = std::move(next);
    endResetModel();
}

void RecordListModel::replaceAt(int row, Row next) {
    Row& current = rows_[std::size_t(row)];
    if (current == next) return;
    current = std::move(next);
    emit dataChanged(index(row), index(row));
}

void RecordListModel::apply(std::vector<Row> next) {
    if (!ready_ || rows_.empty() || next.empty()) {
        // Nothing to keep in place: one reset is cheapest.
        ready_ = true;
        reset(std::move(next));
        return;
    }
    QSet<QString> wanted;
    wanted.reserve(qsizetype(next.size()));
    for (const Row& r : next) wanted.insert(r.uuid);

    // Thousands of rows coming or going (a keystroke of search over a long list): one reset,
    // since each removal or insertion moves the rows after it.
    qsizetype removed = 0;
    for (const Row& r : rows_)
        if (!wanted.contains(r.uuid)) ++removed;
    const qsizetype inserted = qsizetype(next.size()) - (count() - removed);
    if (removed + inserted > kBulkChange) {
        reset(std::move(next));
        return;
    }

    // Rows that went, in contiguous runs from the end so the indices ahead stay right.
    for (int row = count() - 1; row >= 0;) {
        if (wanted.contains(rows_[std::size_t(row)].uuid)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !wanted.contains(rows_[std::size_t(first - 1)].uuid)) --first;
        beginRemoveRows({}, first, row);
        rows_.erase(rows_.begin() + first, rows_.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }

    // Walk the wanted order: keep, move up or insert. The search for a row further down is
    // bounded, so a wholesale reorder becomes one reset instead of quadratic work.
    const qint64 budget = qint64(next.size()) * 64 + 4096;
    qint64 spent = 0;
    for (int i = 0; i < int(next.size()); ++i) {
        Row& wantedRow = next[std::size_t(i)];
        if (i < count() && rows_[std::size_t(i)].uuid == wantedRow.uuid) {
            replaceAt(i, std::move(wantedRow));
            continue;
        }
        int at = -1;
        for (int r = i + 1; r < count() && spent <= budget; ++r, ++spent) {
            if (rows_[std::size_t(r)].uuid == wantedRow.uuid) {
                at = r;
                break;
            }
        }
        if (spent > budget) {
            reset(std::move(next));
            return;
        }
        if (at < 0) {
            beginInsertRows({}, i, i);
            rows_.insert(rows_.begin() + i, std::move(wantedRow));
            endInsertRows();
            continue;
        }
        beginMoveRows({}, at, at, {}, i);
        std::rotate(rows_.begin() + i, rows_.begin() + at, rows_.begin() + at + 1);
        endMoveRows();
        replaceAt(i, std::move(wantedRow));
    }
}
