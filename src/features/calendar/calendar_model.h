#pragma once

#include "calendar_rules.h"
#include "repos/repositories.h"

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

// The calendar page's state (shown month, selected day) and everything it shows, display-ready:
// Jalali months in Persian, Gregorian ones otherwise; recomputed on every record change.
class CalendarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(bool jalali READ jalali NOTIFY changed)
    Q_PROPERTY(QString monthLabel READ monthLabel NOTIFY changed)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY changed)
    Q_PROPERTY(int leadingBlanks READ leadingBlanks NOTIFY changed)
    // [{ day, label, dot, tint, today, selected, dayOff, a11yName, a11yValue }]
    Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
    Q_PROPERTY(int selectedDay READ selectedDay NOTIFY changed)
    // The selected day at local midnight: the due date a new task gets.
    Q_PROPERTY(QDateTime selectedDate READ selectedDate NOTIFY changed)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY changed)
    Q_PROPERTY(QString workedText READ workedText NOTIFY changed)  // "" when nothing was tracked
    // [{ key, kind, uuid, glyph, title, caption, projectUuid, invoiceUuid }]
    Q_PROPERTY(QVariantList events READ events NOTIFY changed)
    // The same split for the page: the task tiles come first, then the other cards.
    Q_PROPERTY(QStringList taskUuids READ taskUuids NOTIFY changed)
    Q_PROPERTY(QVariantList dueRows READ dueRows NOTIFY changed)
    Q_PROPERTY(bool dayEmpty READ dayEmpty NOTIFY changed)

public:
    enum Kind { TaskEvent = DayEvent::Task, ProjectEvent, MilestoneEvent, InvoiceEvent };
    Q_ENUM(Kind)

    explicit CalendarModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit CalendarModel(Repositories& repos, QObject* parent = nullptr);

    int year() const { return grid_.shown.year; }
    int month() const { return grid_.shown.month; }
    bool jalali() const { return grid_.jalali; }
    QString monthLabel() const;
    QStringList weekdays() const { return CalendarRules::weekdayInitials(grid_.jalali); }
    int leadingBlanks() const { return grid_.leadingBlanks; }
    QVariantList cells() const { return cells_; }
    int selectedDay() const;
    QDateTime selectedDate() const { return QDateTime(selected_, QTime(0, 0)); }
    QString selectedTitle() const;
    QString workedText() const { return workedText_; }
    QVariantList events() const { return events_; }
    QStringList taskUuids() const;
    QVariantList dueRows() const;
    bool dayEmpty() const { return events_.isEmpty() && workedText_.isEmpty(); }

    const MonthGrid& grid() const { return grid_; }
    QDate selected() const { return selected_; }

    Q_INVOKABLE void previousMonth() { showMonth(CalendarRules::shifted(grid_.shown, -1)); }
    Q_INVOKABLE void nextMonth() { showMonth(CalendarRules::shifted(grid_.shown, 1)); }
    // A month of the shown calendar; the selection moves to its day 1.
    Q_INVOKABLE void setMonth(int year, int month);
    Q_INVOKABLE void selectDay(int day);
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    Repositories& repos_;
    void showMonth(YearMonth shown);
    void followLanguage();

    QString language_;
    MonthGrid grid_;
    QDate selected_;
    QVariantList cells_;
    QVariantList events_;
    QString workedText_;
};
