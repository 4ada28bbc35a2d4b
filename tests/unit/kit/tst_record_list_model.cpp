// The list base keeps rows in place by uuid: a refresh turns into inserts, removals, moves and
// data changes, so views keep their current row and scroll position.
#include "record_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Rows from a text such as "a b' c": one row per letter, a quote marks changed content.
std::vector<RecordListModel::Row> rowsOf(const QString& letters) {
    // For "b'" the uuid is "b" and the content is "b'". An edited row therefore keeps its
    // identity, and the model can tell a change from a removal followed by an insert.
    std::vector<RecordListModel::Row> rows;
    for (const QString& word : letters.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows.push_back({word.left(1), {word}});
    return rows;
}

// Stands in for a real list: show stores the wanted rows and calls refresh, and the base class
// asks collect for them. The comparison of old and new rows under test is all in the base class.
class FakeListModel : public RecordListModel {
    Q_OBJECT

public:
    using RecordListModel::RecordListModel;
    // The text has to be stored before refresh, because collect reads it from there.
    void show(const QString& letters) {
        next_ = letters;
        refresh();
    }
    // Reads back through index and data, as a view would, and not from next_. A wrong merge in the
    // base class therefore shows up here.
    QString shown() const {
        QStringList out;
        for (int r = 0; r < rowCount(); ++r) out << data(index(r), FirstRecordRole).toString();
        return out.join(QLatin1Char(' '));
    }

protected:
    QHash<int, QByteArray> recordRoles() const override { return {{FirstRecordRole, "label"}}; }
    // The total equals the number of rows, which tells the base class that no filter hides
    // anything.
    std::vector<Row> collect(int& total) const override {
        auto rows = rowsOf(next_);
        total = int(rows.size());
        return rows;
    }

private:
    QString next_;
};

}  // namespace

class TestRecordListModel : public QObject {
    Q_OBJECT

private slots:
    // A reset is expected only when the list goes to or from empty. Even "all new", with no row in
    // common, has to work by inserts and removals.
    void keepsRowsInPlace_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("resets");
        QTest::newRow("insert on top") << "a b c" << "x a b c" << 0;
        QTest::newRow("insert at the end") << "a b c" << "a b c x" << 0;
        QTest::newRow("remove in the middle") << "a b c d" << "a d" << 0;
        QTest::newRow("edit in place") << "a b c" << "a b' c" << 0;
        QTest::newRow("move up, edited") << "a b c d" << "c' a b d" << 0;
        QTest::newRow("move down") << "a b c d" << "b c a d" << 0;
        QTest::newRow("reverse") << "a b c d e" << "e d c b a" << 0;
        // Here a and c go, x comes in, e moves to the top and b changes its content, so the four
        // kinds of step have to work together in one refresh.
        QTest::newRow("all at once") << "a b c d e" << "e x b' d" << 0;
        QTest::newRow("all new") << "a b" << "x y" << 0;
        QTest::newRow("to nothing") << "a b" << "" << 1;
        QTest::newRow("from nothing") << "" << "a b" << 1;
        QTest::newRow("unchanged") << "a b c" << "a b c" << 0;
    }

    void keepsRowsInPlace() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, resets);
        FakeListModel model;
        // The tester checks the model's signals and indexes during each change and reports a
        // broken sequence as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.show(QStringLiteral("z"));  // the first fill is a reset of its own
        model.show(before);
        // Qt keeps persistent indexes up to date through the insert, remove and move signals, so
        // they show whether a row was really moved or just replaced.
        QHash<QString, QPersistentModelIndex> held;
        for (int r = 0; r < model.rowCount(); ++r) held.insert(model.uuidAt(r), QPersistentModelIndex(model.index(r)));
        // The spies are created after the two fills, so they count the last refresh alone.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        model.show(after);

        QCOMPARE(model.shown(), after);
        QCOMPARE(reset.count(), resets);
        // A reset drops the persistent indexes, so there is nothing to follow in those rows.
        if (resets) return;
        // Every row still shown is found where it now stands; the others are gone.
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            const int now = model.rowOf(it.key());
            QCOMPARE(it.value().isValid() ? it.value().row() : -1, now);
        }
        // Only rows whose content changed report it.
        QCOMPARE(changed.count(), int(after.count(QLatin1Char('\''))));
    }

    void countsAndFlags() {
        FakeListModel model;
        QSignalSpy content(&model, &RecordListModel::contentChanged);
        model.show(QString());
        QVERIFY(model.empty());
        // An empty list with a total of 0 has nothing to match, which is different from a filter
        // that hides all rows.
        QVERIFY(!model.noMatch());
        model.show(QStringLiteral("a b"));
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.totalCount(), 2);
        QVERIFY(!model.empty());
        QCOMPARE(model.uuidAt(1), QStringLiteral("b"));
        // A row past the end gives an empty uuid, so callers need no range check first.
        QCOMPARE(model.uuidAt(2), QString());
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("a"));
        QCOMPARE(model.roleNames().value(RecordListModel::UuidRole), QByteArray("uuid"));
        // One signal for each of the two show calls, the first of which left the model empty.
        QCOMPARE(content.count(), 2);
    }
};

QTEST_MAIN(TestRecordListModel)
#include "tst_record_list_model.moc"
