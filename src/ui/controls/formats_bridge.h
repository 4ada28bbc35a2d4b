#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

// The formats, Jalali calendar, search matcher and field rules, callable from QML bindings.
// Everything forwards to the core; nothing is decided here.
class Fmt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isFa READ isFa NOTIFY languageChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
    explicit Fmt(QObject* parent = nullptr);

    bool isFa() const;
    QString language() const;
    QString dot() const;

    Q_PROPERTY(QString dot READ dot NOTIFY languageChanged)
    Q_INVOKABLE QString faDigits(const QString& text) const;
    Q_INVOKABLE QString faDigitsIfFa(const QString& text) const;
    Q_INVOKABLE QString latinDigits(const QString& text) const;
    Q_INVOKABLE QString number(double n) const;
    // Money crosses as whole toman (qint64) both ways; never as a fraction.
    Q_INVOKABLE QString money(qint64 amount) const;
    Q_INVOKABLE QString percent(double n) const;
    Q_INVOKABLE QString date(const QDateTime& d) const;  // an invalid date gives "—"
    Q_INVOKABLE QString shortDate(const QDateTime& d) const;
    Q_INVOKABLE QString monthName(int month, bool jalali = true) const;
    Q_INVOKABLE QString duration(double seconds) const;
    Q_INVOKABLE QString clock(double seconds) const;
    Q_INVOKABLE QString time(const QDateTime& d) const;

    // Jalali calendar: {year, month, day} of a local date, or an empty map outside the calendar.
    Q_INVOKABLE QVariantMap jalaliOf(const QDateTime& d) const;
    Q_INVOKABLE QVariantMap jalaliToday() const;
    // Local midnight of a Jalali day; invalid outside the calendar.
    Q_INVOKABLE QDateTime fromJalali(int year, int month, int day) const;
    Q_INVOKABLE int jalaliMonthDays(int year, int month) const;
    Q_INVOKABLE int jalaliLeadingBlanks(int year, int month) const;
    // The same for Gregorian months (Saturday-first weeks as well).
    Q_INVOKABLE int gregorianMonthDays(int year, int month) const;
    Q_INVOKABLE int gregorianLeadingBlanks(int year, int month) const;
    Q_INVOKABLE QDateTime fromGregorian(int year, int month, int day) const;
    Q_INVOKABLE QDateTime today() const;

    // Search.
    Q_INVOKABLE QString searchNormalize(const QString& text) const;
    Q_INVOKABLE bool searchMatches(const QString& query, const QStringList& fields) const;
    Q_INVOKABLE bool searchIsEmpty(const QString& query) const;

    // Field editing: {text, caret}.
    Q_INVOKABLE QVariantMap moneyEdit(const QString& oldText, const QString& newText,
                                      int caret) const;
    Q_INVOKABLE qint64 moneyParse(const QString& text) const;
    Q_INVOKABLE QString moneyInitial(qint64 amount) const;
    Q_INVOKABLE QVariantMap intEdit(int maxDigits, const QString& oldText, const QString& newText,
                                    int caret) const;

    // Layout rules.
    Q_INVOKABLE double fitSize(double baseSize, double availableWidth, double naturalWidth,
                               double minSize) const;
    Q_INVOKABLE QVariantMap figureRow(const QVariantList& naturalWidths,
                                      double availableWidth) const;
    Q_INVOKABLE double optionSheetOffset(int currentIndex) const;
    Q_INVOKABLE QVariantMap yearRange(bool jalali, int givenYear) const;
    Q_INVOKABLE double yearGridOffset(int year, int firstYear) const;
    Q_INVOKABLE double copyTargetSize(double iconSize) const;
    Q_INVOKABLE double sheetHeaderStartPadding(double bodyStartPadding) const;

signals:
    void languageChanged();
};
