#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>

#include <vector>

class RepoNotifier;

// The base of every list screen's model: the search text, the counts and the empty/no-match
// flags the page switches on, and rows kept in place by uuid. A refresh changes only what
// changed (insert, remove, move, dataChanged), so a save, an undo or a sync never throws the
// list back to the top nor destroys a row's delegate under an open question.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY contentChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY contentChanged)
    // No record at all (the page's empty state), versus records that the search hides.
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY contentChanged)

public:
    // More rows than this inserted and removed at once are shown by one reset.
    static constexpr qsizetype kBulkChange = 256;

    // Every row answers "uuid"; a subclass's roles start after it, in the order of Row::values.
    enum { UuidRole = Qt::UserRole + 1, FirstRecordRole };

    // One row, display-ready: values[i] answers role FirstRecordRole + i.
    struct Row {
        QString uuid;
        QVariantList values;
        bool operator==(const Row&) const = default;
    };

    explicit RecordListModel(QObject* parent = nullptr);

    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    int count() const { return int(rows_.size()); }
    int totalCount() const { return total_; }
    bool empty() const { return total_ == 0; }
    bool noMatch() const { return total_ > 0 && rows_.empty(); }

    int rowCount(const QModelIndex& parent = {}) const final;
    QVariant data(const QModelIndex& index, int role) const final;
    QHash<int, QByteArray> roleNames() const final;

    Q_INVOKABLE QString uuidAt(int row) const;
    Q_INVOKABLE int rowOf(const QString& uuid) const;

    // Recomputes the rows now; changes arrive through the repositories on their own.
    Q_INVOKABLE void refresh();

signals:
    void searchTextChanged();
    void contentChanged();

protected:
    // Refreshes whenever the repository behind `notifier` changes.
    void follow(RepoNotifier* notifier);
    // The subclass's roles, from FirstRecordRole on.
    virtual QHash<int, QByteArray> recordRoles() const = 0;
    // The rows to show, in order; `total` is the number of records before the search.
    virtual std::vector<Row> collect(int& total) const = 0;
    // Qt::DisplayRole answers this role.
    virtual int displayRole() const { return FirstRecordRole; }

private:
    void apply(std::vector<Row> next);
    void reset(std::vector<Row> next);
    void replaceAt(int row, Row next);

    QString searchText_;
    std::vector<Row> rows_;
    int total_ = 0;
    bool ready_ = false;
};
