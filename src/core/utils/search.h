#pragma once

#include <QString>
#include <QStringList>

// The normal form used on both sides of every search: case, digit sets, Arabic and Persian
// letter forms, zero-width marks and grouping commas do not keep a text from being found.
QString searchNormalize(const QString& text);

class SearchQuery {
public:
    explicit SearchQuery(const QString& text = {});

    bool isEmpty() const { return terms_.isEmpty(); }
    const QStringList& terms() const { return terms_; }

    // True when every term occurs somewhere in the non-empty fields, in any order.
    bool matches(const QStringList& fields) const;
    // The same over fields already joined by haystack(), which a list can keep between searches.
    bool matchesHaystack(const QString& haystack) const;
    static QString haystack(const QStringList& fields);

private:
    QStringList terms_;
};
