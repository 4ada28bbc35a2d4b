/*
 * Adapts core functions to types QML can handle: numbers arrive as doubles, dates as QDateTime,
 * and structured results leave as maps. It keeps no data of its own, so each call depends on its
 * arguments, the current language and the clock. Date arguments are first brought to local time,
 * and impossible dates come back as empty, zero or invalid values instead of errors.
 */
#include "formats_bridge.h"

#include "utils/clock.h"
#include "utils/control_rules.h"
#include "utils/digits.h"
#include "utils/fit_line.h"
#include "utils/formats.h"
#include "utils/input_formatters.h"
#include "utils/jalali.h"
#include "utils/localization.h"
#include "utils/search.h"

namespace {
// The caret is a position in the returned text, not in what was typed, so a field has to apply
// both together.
QVariantMap editMap(const TextEdit& e) {
    return {{QStringLiteral("text"), e.text}, {QStringLiteral("caret"), e.caret}};
}
QDate localDate(const QDateTime& d) {
    // The conversion comes before the time is dropped, since the day can differ: 22:00 UTC on 19
    // March 2024 is already 20 March at UTC+3:30. An invalid input gives a null date.
    return d.isValid() ? d.toLocalTime().date() : QDate();
}
}  // namespace

Fmt::Fmt(QObject* parent) : QObject(parent) {
    // Passes the signal on as the notifier of isFa, language and dot. A binding that only calls a
    // method here does not depend on those properties and is not re-evaluated by this signal.
    connect(&Localization::instance(), &Localization::languageChanged, this, &Fmt::languageChanged);
}

bool Fmt::isFa() const {
    return Formats::isFa();
}
QString Fmt::language() const {
    return Formats::language();
}
QString Fmt::dot() const {
    return Formats::dot();
}
QString Fmt::faDigits(const QString& text) const {
    return Formats::faDigits(text);
}
QString Fmt::faDigitsIfFa(const QString& text) const {
    return Formats::faDigitsIfFa(text);
}
QString Fmt::latinDigits(const QString& text) const {
    // The leading :: is needed: without it the name would find this member and call itself without
    // end. searchNormalize below has the same need.
    return ::latinDigits(text);
}
QString Fmt::number(double n) const {
    // The cast drops the fraction toward zero and does not round: 2.9 becomes 2 and -2.9 becomes
    // -2. percent, duration and clock do the same.
    return Formats::number(qint64(n));
}
QString Fmt::money(qint64 amount) const {
    return Formats::money(amount);
}
QString Fmt::percent(double n) const {
    return Formats::percent(qint64(n));
}
QString Fmt::date(const QDateTime& d) const {
    return Formats::date(localDate(d));
}
QString Fmt::shortDate(const QDateTime& d) const {
    return Formats::shortDate(localDate(d));
}
QString Fmt::monthName(int month, bool jalali) const {
    return Formats::monthName(month, jalali);
}
QString Fmt::duration(double seconds) const {
    return Formats::duration(qint64(seconds));
}
QString Fmt::clock(double seconds) const {
    return Formats::clock(qint64(seconds));
}
QString Fmt::time(const QDateTime& d) const {
    return d.isValid() ? Formats::time(d.toLocalTime()) : Formats::kNone;
}

QVariantMap Fmt::jalaliOf(const QDateTime& d) const {
    const auto j = Jalali::tryFromGregorian(localDate(d));
    // In QML an empty map reads as undefined for year, month and day, so callers can test for it.
    if (!j) return {};
    return {{QStringLiteral("year"), j->year},
            {QStringLiteral("month"), j->month},
            {QStringLiteral("day"), j->day}};
}

QVariantMap Fmt::jalaliToday() const {
    return jalaliOf(today());
}

QDateTime Fmt::fromJalali(int year, int month, int day) const {
    // Checked before converting, so toGregorian is given only days that exist in the calendar. For
    // example, 1403/1/1 passes and gives the start of 20 March 2024.
    if (!Jalali::isValid(year, month, day)) return {};
    return Jalali::toGregorian(year, month, day).startOfDay();
}

int Fmt::jalaliMonthDays(int year, int month) const {
    // Day 1 exists in every real month, so this tests just the year and month; a month of 13 gives
    // 0 days.
    return Jalali::isValid(year, month, 1) ? ControlRules::jalaliMonthDays(year, month) : 0;
}

int Fmt::jalaliLeadingBlanks(int year, int month) const {
    return Jalali::isValid(year, month, 1) ? ControlRules::jalaliLeadingBlanks(year, month) : 0;
}

int Fmt::gregorianMonthDays(int year, int month) const {
    // QDate itself answers 0 for an invalid date, so no check is needed: February 2024 gives 29,
    // month 13 gives 0.
    return QDate(year, month, 1).daysInMonth();
}

int Fmt::gregorianLeadingBlanks(int year, int month) const {
    const QDate first(year, month, 1);
    // The weekday index doubles as the number of empty cells before day 1. June 2024 begins on a
    // Saturday and needs 0, March 2024 on a Friday and needs 6. An invalid month also gives 0, so
    // only gregorianMonthDays tells the two apart.
    return first.isValid() ? Jalali::weekdayIndex(first) : 0;
}

QDateTime Fmt::fromGregorian(int year, int month, int day) const {
    const QDate d(year, month, day);
    // A day that does not exist, such as 29 February 2023, gives an invalid value and does not
    // roll over into March. startOfDay picks the first moment of the date, which is later than
    // 00:00 where a clock change skips midnight.
    return d.isValid() ? d.startOfDay() : QDateTime();
}

QDateTime Fmt::today() const {
    // Converted to local time before taking the date, so the day changes at local midnight and not
    // at midnight UTC.
    return Clock::now().toLocalTime().date().startOfDay();
}

QString Fmt::searchNormalize(const QString& text) const {
    return ::searchNormalize(text);
}
bool Fmt::searchMatches(const QString& query, const QStringList& fields) const {
    // The query is parsed anew on each call, so filtering a list repeats that work for every row.
    return SearchQuery(query).matches(fields);
}
bool Fmt::searchIsEmpty(const QString& query) const {
    return SearchQuery(query).isEmpty();
}

QVariantMap Fmt::moneyEdit(const QString& oldText, const QString& newText, int caret) const {
    return editMap(MoneyInputFormatter::of().edit(oldText, newText, caret));
}
qint64 Fmt::moneyParse(const QString& text) const {
    return MoneyInputFormatter::parse(text);
}
QString Fmt::moneyInitial(qint64 amount) const {
    return MoneyInputFormatter::initialFor(amount);
}
QVariantMap Fmt::intEdit(int maxDigits, const QString& oldText, const QString& newText,
                         int caret) const {
    // The formatter lives for this one call and remembers nothing, which is why the field passes
    // its previous text along with the new one.
    return editMap(IntInputFormatter(maxDigits).edit(oldText, newText, caret));
}

double Fmt::fitSize(double baseSize, double availableWidth, double naturalWidth,
                    double minSize) const {
    return FitLine::fittedSize(baseSize, availableWidth, naturalWidth, minSize);
}

QVariantMap Fmt::figureRow(const QVariantList& naturalWidths, double availableWidth) const {
    QList<qreal> widths;
    // An entry that is not a number becomes 0 and keeps its place, so the list handed on stays as
    // long as the one received.
    for (const QVariant& w : naturalWidths) widths << w.toDouble();
    const auto layout = ControlRules::figureRow(widths, availableWidth);
    QVariantList weights;
    // Rewrapped as a QVariantList so that QML sees an ordinary array it can index.
    for (int w : layout.weights) weights << w;
    return {{QStringLiteral("scale"), layout.scale},
            {QStringLiteral("valueSize"), layout.valueSize},
            {QStringLiteral("labelSize"), layout.labelSize},
            {QStringLiteral("weights"), weights}};
}

double Fmt::optionSheetOffset(int currentIndex) const {
    return ControlRules::optionSheetOffset(currentIndex);
}

QVariantMap Fmt::yearRange(bool jalali, int givenYear) const {
    const auto r = ControlRules::yearRange(jalali, givenYear);
    return {{QStringLiteral("first"), r.first}, {QStringLiteral("last"), r.last}};
}

double Fmt::yearGridOffset(int year, int firstYear) const {
    return ControlRules::yearGridOffset(year, firstYear);
}
double Fmt::copyTargetSize(double iconSize) const {
    return ControlRules::copyTargetSize(iconSize);
}
double Fmt::sheetHeaderStartPadding(double p) const {
    return ControlRules::sheetHeaderStartPadding(p);
}
