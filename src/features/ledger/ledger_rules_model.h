#pragma once

#include "record_list_model.h"
#include "repos/repositories.h"

#include <QQmlEngine>

// The rules sheet: every rule, active or paused, by day of month, grouped by kind and category;
// a header row before each group's rule rows. Follows the rules.
class LedgerRulesModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role {
        HeaderRole = FirstRecordRole,
        FirstRole,       // header: the list's first header
        IconRole,
        LabelRole,       // header: category label; rule: its title
        CountRole,       // header: number of rules
        AmountRole,      // header: signed group total; rule: signed amount with the currency
        IncomeRole,
        ActiveRole,
        DayRole,         // rule: "Day 5"
        InstalmentRole,  // rule: "Instalment 3 of 12 · 4,000,000 left", or ""
    };

    explicit LedgerRulesModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit LedgerRulesModel(Repositories& repos, QObject* parent = nullptr);

    // Saves the rule with only its active flag changed, then lets the scheduler fill the months
    // it owes (switching back on fills the months it missed, within the scheduler's reach).
    Q_INVOKABLE void setActive(const QString& uuid, bool active);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;
private:
    Repositories& repos_;
};
