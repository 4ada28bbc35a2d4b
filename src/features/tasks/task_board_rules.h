#pragma once

#include <QObject>
#include <QQmlEngine>

// The board's geometry rules: the column width and the auto-scroll while a card is dragged.
class TaskBoardRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qreal kEdge = 48;
    static constexpr qreal kStep = 14;
    static constexpr qreal kMaxColumnWidth = 280;
    static constexpr int kTickMs = 16;

    using QObject::QObject;

    Q_INVOKABLE static qreal columnWidth(qreal windowWidth);
    // The scroll step of one tick for a pointer at `x` in a board `width` wide: −14 near the
    // start edge of the x axis, +14 near its end, 0 elsewhere; negated in right-to-left, where
    // the offset counts from the right.
    Q_INVOKABLE static qreal autoScrollStep(qreal x, qreal width, bool rtl);
    // The offset after a step, kept within [0, extent].
    Q_INVOKABLE static qreal scrolled(qreal offset, qreal step, qreal extent);
    Q_INVOKABLE static int tickMs() { return kTickMs; }
};
