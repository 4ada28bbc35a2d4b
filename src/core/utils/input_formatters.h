#pragma once

#include <QString>

// The editing rules of the amount and whole-number fields, as pure functions of the field's
// previous text, its new text and the caret, so that they are tested without a window. The
// QML fields call edit() on every text change and apply text and caret.
struct TextEdit {
    QString text;
    int caret = 0;
    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

class MoneyInputFormatter {
public:
    static constexpr int kMaxDigits = 15;

    MoneyInputFormatter(QString separator, bool persian);

    // The formatter of the current language and number locale.
    static MoneyInputFormatter of();

    // Digits of all three sets as Latin digits, everything else dropped, at most kMaxDigits.
    static QString digitsOf(const QString& text, bool keepLeadingZeros = false);
    static qint64 parse(const QString& text);  // 0 when there are no digits
    static QString initialFor(qint64 amount);  // "" for 0 and negative amounts

    QString group(const QString& digits) const;

    // caret < 0 means the field had no caret; it then goes to the end.
    TextEdit edit(const QString& oldText, const QString& newText, int caret) const;

    const QString& separator() const { return separator_; }
    bool persian() const { return persian_; }

private:
    QString separator_;
    bool persian_;
};

class IntInputFormatter {
public:
    explicit IntInputFormatter(int maxDigits = 0);  // 0: no limit

    TextEdit edit(const QString& oldText, const QString& newText, int caret) const;

    int maxDigits() const { return maxDigits_; }

private:
    int maxDigits_;
};
