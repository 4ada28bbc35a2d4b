#pragma once

#include "repos/repositories.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

// What the finance filter bar offers and shows: the period and status chips, the client and
// project choices (only the chosen client's projects), and the selection as the bar sees it —
// a client that no longer exists counts as none, a project outside the choices too. When that
// differs from the stored filter, `correct()` (called after the frame) stores it.
class FinanceFilterBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ value, label, selected }] for the four periods.
    Q_PROPERTY(QVariantList periodChips READ periodChips NOTIFY changed)
    // [{ value (status name), label, color, selected }] for the six statuses.
    Q_PROPERTY(QVariantList statusChips READ statusChips NOTIFY changed)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY changed)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY changed)
    Q_PROPERTY(QVariant selectedClient READ selectedClient NOTIFY changed)
    Q_PROPERTY(QVariant selectedProject READ selectedProject NOTIFY changed)
    Q_PROPERTY(bool custom READ custom NOTIFY changed)
    Q_PROPERTY(QString fromText READ fromText NOTIFY changed)
    Q_PROPERTY(QString toText READ toText NOTIFY changed)
    Q_PROPERTY(bool needsCorrection READ needsCorrection NOTIFY changed)

public:
    explicit FinanceFilterBarModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit FinanceFilterBarModel(Repositories& repos, QObject* parent = nullptr);

    QVariantList periodChips() const { return periodChips_; }
    QVariantList statusChips() const { return statusChips_; }
    QVariantList clientOptions() const { return clientOptions_; }
    QVariantList projectOptions() const { return projectOptions_; }
    QVariant selectedClient() const;
    QVariant selectedProject() const;
    bool custom() const { return custom_; }
    QString fromText() const { return fromText_; }
    QString toText() const { return toText_; }
    bool needsCorrection() const { return needsCorrection_; }

    // Stores the selection the bar shows, where it differs from the filter.
    Q_INVOKABLE void correct();
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    Repositories& repos_;
    QVariantList periodChips_;
    QVariantList statusChips_;
    QVariantList clientOptions_;
    QVariantList projectOptions_;
    std::optional<QString> client_;
    std::optional<QString> project_;
    bool custom_ = false;
    QString fromText_;
    QString toText_;
    bool needsCorrection_ = false;
};
