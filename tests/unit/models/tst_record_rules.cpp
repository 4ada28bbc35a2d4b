/*
 * Checks the date and money rules of tasks, invoices and ledger entries against tables of worked
 * examples. A data slot lists inputs and expected answers; the matching test slot turns a row into
 * a record, questions it and compares. Dates in the rows are ISO text, taken as local time unless
 * they end in Z, and the helpers at the top convert them both ways. Rules that depend on the
 * current day get it from a FakeClock, which must be alive while the record is questioned; the
 * ledger test passes the time as an argument instead.
 */
#include "models/records.h"
#include "test_support.h"

#include <QTest>

namespace {

// The parse result is dereferenced unchecked, so the text must be valid ISO 8601.
QDateTime local(const char* iso) {
    return *parseIso8601(iso);
}
// An empty string in a row stands for "no date", because the QString columns of the data tables
// cannot hold an empty optional.
std::optional<QDateTime> optLocal(const QString& iso) {
    if (iso.isEmpty()) return std::nullopt;
    return parseIso8601(iso.toStdString());
}
// Comparing text makes a failed QCOMPARE readable. Expected values must be spelt out to the
// millisecond, as in 2025-02-28T00:00:00.000, and a missing date is the word none.
QString shown(const std::optional<QDateTime>& t) {
    return t ? QString::fromStdString(formatIsoDate(*t)) : QStringLiteral("none");
}
// Epoch milliseconds, the unit FakeClock is built from. The text must parse, as the result is not
// checked.
qint64 ms(const QString& iso) {
    return parseIso8601(iso.toStdString())->toMSecsSinceEpoch();
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without that ending, which then runs once per row, so the two names must stay in step.
class TestRecordRules : public QObject {
    Q_OBJECT

private slots:
    void nextDueDate_data() {
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("expected");
        // February 2025 has 28 days, so the 31st is cut back to the 28th and does not spill over
        // into March.
        QTest::newRow("monthly 31 Jan to end of Feb") << "monthly"
                                                      << "2025-01-31"
                                                      << "2025-01-10T12:00"
                                                      << "2025-02-28T00:00:00.000";
        QTest::newRow("monthly 31 Jan leap year") << "monthly"
                                                  << "2024-01-31"
                                                  << "2024-01-10T12:00"
                                                  << "2024-02-29T00:00:00.000";
        // Month 12 plus one has to wrap to month 1 and carry into the year.
        QTest::newRow("monthly across December") << "monthly"
                                                 << "2025-12-15"
                                                 << "2025-12-01T08:00"
                                                 << "2026-01-15T00:00:00.000";
        QTest::newRow("monthly 31 Mar to 30 Apr") << "monthly"
                                                  << "2025-03-31"
                                                  << "2025-03-01T08:00"
                                                  << "2025-04-30T00:00:00.000";
        // The last day of April does not mean "last day of the month": the step keeps day 30,
        // although May has a 31st.
        QTest::newRow("monthly from the 30th stays on the 30th") << "monthly"
                                                                 << "2025-04-30"
                                                                 << "2025-04-01T08:00"
                                                                 << "2025-05-30T00:00:00.000";
        // The 14:30 is lost: monthly steps land on midnight, unlike the daily ones below that keep
        // their time.
        QTest::newRow("monthly drops the time of day") << "monthly"
                                                       << "2025-01-31T14:30"
                                                       << "2025-01-10T12:00"
                                                       << "2025-02-28T00:00:00.000";
        // The due day has passed, so the step starts from today, 31 January, and is cut back to 28
        // February. Counting from the old date would give 30 December, itself already past.
        QTest::newRow("monthly overdue counts from today") << "monthly"
                                                           << "2024-11-30"
                                                           << "2025-01-31T09:00"
                                                           << "2025-02-28T00:00:00.000";
        // Seven days late, so the base is the start of today, the 10th. One day on is the 11th at
        // midnight, and the old 10:00 is gone.
        QTest::newRow("daily overdue since last week: tomorrow") << "daily"
                                                                 << "2025-01-03T10:00"
                                                                 << "2025-01-10T15:00"
                                                                 << "2025-01-11T00:00:00.000";
        QTest::newRow("daily due later today keeps its time") << "daily"
                                                              << "2025-01-10T18:00"
                                                              << "2025-01-10T09:00"
                                                              << "2025-01-11T18:00:00.000";
        // Two hours late but still due today, so this does not count as overdue. The base stays
        // the due date itself and 07:00 survives.
        QTest::newRow("daily due earlier today keeps its time") << "daily"
                                                                << "2025-01-10T07:00"
                                                                << "2025-01-10T09:00"
                                                                << "2025-01-11T07:00:00.000";
        // With no due date the step starts from today: the 10th plus seven days is the 17th, at
        // midnight and not at 15:00.
        QTest::newRow("weekly without due date") << "weekly"
                                                 << ""
                                                 << "2025-01-10T15:00"
                                                 << "2025-01-17T00:00:00.000";
        // A due date still ahead is the base even when today is earlier: 1 February plus seven
        // days.
        QTest::newRow("weekly from a future date") << "weekly"
                                                   << "2025-02-01"
                                                   << "2025-01-10T15:00"
                                                   << "2025-02-08T00:00:00.000";
        QTest::newRow("monthly without due date") << "monthly"
                                                  << ""
                                                  << "2025-01-31T15:00"
                                                  << "2025-02-28T00:00:00.000";
        // The first "none" is the stored repeat name; the last is what shown() prints for a
        // missing date. A due date alone yields no next one.
        QTest::newRow("no repetition") << "none"
                                       << "2025-01-31"
                                       << "2025-01-10T12:00"
                                       << "none";
    }
    void nextDueDate() {
        QFETCH(QString, repeat);
        QFETCH(QString, due);
        QFETCH(QString, now);
        QFETCH(QString, expected);
        // No call below takes the clock, so it has to be set up before the record is questioned.
        FakeClock clock(ms(now));
        Json m = {{"uuid", "t"}, {"repeat", repeat.toStdString()}};
        // The key is left out, not set to an empty string, so the reader sees a task that has no
        // due date.
        if (!due.isEmpty()) m["due_at"] = due.toStdString();
        QCOMPARE(shown(TaskItem::fromMap(m).nextDueDate()), expected);
    }

    // A task is overdue when its due date lies before the start of the local day, so the hour
    // within today does not matter. The zoned rows expect local time to be Tehran's, three and a
    // half hours ahead of UTC.
    void taskOverdue_data() {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("overdue");
        // Now is 2025-01-10 15:00 local.
        QTest::newRow("yesterday late") << "2025-01-09T23:59"
                                        << "todo" << true;
        QTest::newRow("earlier today") << "2025-01-10T08:00"
                                       << "doing" << false;
        QTest::newRow("today midnight") << "2025-01-10"
                                        << "blocked" << false;
        // A finished task is not overdue however old its date is.
        QTest::newRow("done long ago") << "2024-01-01"
                                       << "done" << false;
        QTest::newRow("no due date") << ""
                                     << "todo" << false;
        // 20:00 UTC on the 9th is 23:30 on the 9th in Tehran: overdue.
        QTest::newRow("zoned, before local midnight") << "2025-01-09T20:00:00Z"
                                                      << "todo" << true;
        // 21:00 UTC on the 9th is 00:30 on the 10th in Tehran: not overdue.
        QTest::newRow("zoned, after local midnight") << "2025-01-09T21:00:00Z"
                                                     << "todo" << false;
    }
    void taskOverdue() {
        QFETCH(QString, due);
        QFETCH(QString, status);
        QFETCH(bool, overdue);
        FakeClock clock(ms("2025-01-10T15:00"));
        TaskItem t("t");
        t.dueAt = optLocal(due);
        t.status = RecordIo::enumeration(Json{{"s", status.toStdString()}}, "s", kTaskStatusNames,
                                         TaskStatus::todo);
        QCOMPARE(t.isOverdue(), overdue);
    }

    // Completes a weekly task and checks which fields its successor inherits, which start afresh
    // and which are dropped.
    void nextOccurrence() {
        FakeClock clock(ms("2025-01-10T15:00"));
        TaskItem t("t1");
        t.title = "Backup";
        t.note = "weekly backup";
        t.projectUuid = "p1";
        t.status = TaskStatus::done;
        t.priority = TaskPriority::high;
        // Due at 09:00 today with the clock at 15:00: still today, so the weekly step keeps the
        // hour and gives the 17th at 09:00.
        t.dueAt = local("2025-01-10T09:00");
        t.estimateMinutes = 30;
        t.checklist = {{"a", true}, {"b", true}, {"c", true}};
        t.attachments = {{"x", "shot.png", "image/png", 10}};
        t.createdAt = local("2024-12-01T10:00");
        t.doneAt = local("2025-01-10T14:00");
        t.repeat = TaskRepeat::weekly;

        const TaskItem n = t.nextOccurrence("t2");
        QCOMPARE(n.uuid, QString("t2"));
        QCOMPARE(n.title, t.title);
        QCOMPARE(n.note, t.note);
        QCOMPARE(n.projectUuid, t.projectUuid);
        QCOMPARE(n.priority, t.priority);
        QCOMPARE(n.estimateMinutes, 30);
        QCOMPARE(n.repeat, TaskRepeat::weekly);
        QCOMPARE(n.status, TaskStatus::todo);
        QCOMPARE(shown(n.dueAt), QString("2025-01-17T09:00:00.000"));
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into more macro arguments.
        QCOMPARE(n.checklist, (QList<ChecklistItem>{{"a", false}, {"b", false}, {"c", false}}));
        QVERIFY(n.attachments.isEmpty());
        // Creation time is the clock's, not the 1 December copied from nowhere else but the old
        // task.
        QCOMPARE(n.createdAt.toMSecsSinceEpoch(), clock.ms());
        QVERIFY(!n.doneAt);
        QCOMPARE(t.checklist.at(0).done, true);  // the completed task is untouched
    }

    void invoiceTotals_data() {
        QTest::addColumn<QList<qint64>>("lines");  // qty, unit price, qty, unit price ...
        QTest::addColumn<qint64>("discount");
        QTest::addColumn<qint64>("tax");
        QTest::addColumn<qint64>("subtotal");
        QTest::addColumn<qint64>("total");
        // 2 × 150,000 + 200,000 = 500,000; less 50,000 is 450,000; 9% of that is 40,500, which
        // gives 490,500. Taxing before the discount would give 495,000.
        QTest::newRow("discount then tax")
            << QList<qint64>{2, 150'000, 1, 200'000} << qint64(50'000) << qint64(9)
            << qint64(500'000) << qint64(490'500);
        // 9% of 1,001 is 90.09, and the fraction is dropped: 1,001 + 90 = 1,091.
        QTest::newRow("tax truncated")
            << QList<qint64>{1, 1'001} << qint64(0) << qint64(9) << qint64(1'001) << qint64(1'091);
        // The total may go below zero: 100 − 300 = −200, and 10% tax adds −20.
        QTest::newRow("discount above subtotal")
            << QList<qint64>{1, 100} << qint64(300) << qint64(10) << qint64(100) << qint64(-220);
        // 100 − 301 = −201, whose 9% is −18.09. Truncation gives −18 and a total of −219; rounding
        // down would give −19 and −220.
        QTest::newRow("negative tax truncated toward zero")
            << QList<qint64>{1, 100} << qint64(301) << qint64(9) << qint64(100) << qint64(-219);
        QTest::newRow("no lines") << QList<qint64>{} << qint64(0) << qint64(9) << qint64(0)
                                  << qint64(0);
        // 9% of 8,999,999,999,999 is 809,999,999,999.91, cut to a whole number before it is added.
        QTest::newRow("large amounts stay exact")
            << QList<qint64>{3, 3'000'000'000'000} << qint64(1) << qint64(9)
            << qint64(9'000'000'000'000) << qint64(9'809'999'999'998);
    }
    void invoiceTotals() {
        QFETCH(QList<qint64>, lines);
        QFETCH(qint64, discount);
        QFETCH(qint64, tax);
        QFETCH(qint64, subtotal);
        QFETCH(qint64, total);
        Invoice inv("i");
        // Takes the flat list two values at a time, quantity then unit price. An empty list adds
        // no items.
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            inv.items.append({"line", lines[i], lines[i + 1]});
        inv.discount = discount;
        inv.taxPercent = tax;
        QCOMPARE(inv.subtotal(), subtotal);
        QCOMPARE(inv.total(), total);
    }

    // Sent, partial and overdue invoices count once their due day is before today; draft, paid and
    // voided ones do not.
    void invoiceOverdue_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("sent, due yesterday") << "sent"
                                             << "2025-01-09" << true;
        QTest::newRow("partial, due yesterday") << "partial"
                                                << "2025-01-09" << true;
        QTest::newRow("overdue, due yesterday") << "overdue"
                                                << "2025-01-09" << true;
        // The stored status alone does not decide: marked overdue but due tomorrow gives false.
        QTest::newRow("overdue, due tomorrow") << "overdue"
                                               << "2025-01-11" << false;
        QTest::newRow("sent, due today") << "sent"
                                         << "2025-01-10" << false;
        QTest::newRow("draft, due yesterday") << "draft"
                                              << "2025-01-09" << false;
        QTest::newRow("paid, due yesterday") << "paid"
                                             << "2025-01-09" << false;
        QTest::newRow("voided, due yesterday") << "voided"
                                               << "2025-01-09" << false;
        QTest::newRow("sent, no due date") << "sent"
                                           << "" << false;
    }
    void invoiceOverdue() {
        QFETCH(QString, status);
        QFETCH(QString, due);
        QFETCH(bool, overdue);
        FakeClock clock(ms("2025-01-10T15:00"));
        Json m = {{"uuid", "i"}, {"status", status.toStdString()}};
        if (!due.isEmpty()) m["due_date"] = due.toStdString();
        QCOMPARE(Invoice::fromMap(m).isOverdue(), overdue);
    }

    void remindOn_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("expected");
        // Three days back from 3 March is 28 February, two more make the 26th. In the leap year
        // below the same step ends on the 27th.
        QTest::newRow("into February") << "2025-03-03" << qint64(5) << "2025-02-26T00:00:00.000";
        QTest::newRow("into leap February")
            << "2024-03-03" << qint64(5) << "2024-02-27T00:00:00.000";
        QTest::newRow("into last year")
            << "2025-01-02T10:00" << qint64(5) << "2024-12-28T00:00:00.000";
        QTest::newRow("same day drops time")
            << "2025-03-03T18:45" << qint64(0) << "2025-03-03T00:00:00.000";
        QTest::newRow("rule default of two")
            << "2025-03-15" << qint64(2) << "2025-03-13T00:00:00.000";
        // 31 days back from 31 March is 28 February, and the remaining nine lead to the 19th.
        QTest::newRow("more than a month")
            << "2025-03-31" << qint64(40) << "2025-02-19T00:00:00.000";
    }
    void remindOn() {
        QFETCH(QString, date);
        QFETCH(qint64, days);
        QFETCH(QString, expected);
        LedgerEntry e("l");
        // Dereferenced at once, so the rows here must not leave the date empty.
        e.date = *optLocal(date);
        e.remindDaysBefore = days;
        QCOMPARE(shown(e.remindOn()), expected);
    }

    // Whole days are compared: one second before midnight yesterday is overdue, one second after
    // midnight today is not. A paid entry is not overdue.
    void ledgerOverdue_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("unpaid today") << "2025-01-10" << false << false;
        QTest::newRow("unpaid today, early hour") << "2025-01-10T00:00:01" << false << false;
        QTest::newRow("unpaid yesterday") << "2025-01-09" << false << true;
        QTest::newRow("unpaid yesterday night") << "2025-01-09T23:59:59" << false << true;
        QTest::newRow("paid yesterday") << "2025-01-09" << true << false;
        QTest::newRow("unpaid tomorrow") << "2025-01-11" << false << false;
    }
    void ledgerOverdue() {
        QFETCH(QString, date);
        QFETCH(bool, paid);
        QFETCH(bool, overdue);
        LedgerEntry e("l");
        e.date = *optLocal(date);
        e.paid = paid;
        // The current time is an argument here, so no FakeClock is needed.
        QCOMPARE(e.isOverdue(local("2025-01-10T15:00")), overdue);
        // "now" may arrive in another zone; its local day counts.
        QCOMPARE(e.isOverdue(local("2025-01-10T15:00").toUTC()), overdue);
    }
};

// Supplies a main() without a GUI application. The moc output is included after it because the
// Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestRecordRules)
#include "tst_record_rules.moc"
