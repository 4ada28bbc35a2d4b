#pragma once

#include "models/client.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "record_list_model.h"
#include "repos/repositories.h"

#include <QHash>
#include <QQmlEngine>

#include <memory>
#include <vector>

// The clients page: every client as a card, searched over name, company, phone and e-mail,
// ordered by name. A card counts the client's projects and what they have paid.
class ClientsModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role {
        InitialRole = FirstRecordRole,  // the avatar's letter, "?" for no name
        NameRole,
        CompanyRole,
        SummaryRole,  // "<n> projects · Received: <amount>"
    };
    Q_ENUM(Role)

    struct Figures {
        int projects = 0;
        // Payments naming the client, or naming one of its projects; the payment's invoice is
        // not followed (the account in the detail sheet does that).
        qint64 received = 0;
    };

    explicit ClientsModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit ClientsModel(Repositories& repos, QObject* parent = nullptr);

    // The first user-perceived character of the name, or "?" when it is empty.
    static QString initial(const QString& name);
    // By name, comparing code units (no collation, case counts); equal names keep their order.
    static std::vector<Client> ordered(std::vector<Client> clients);
    // Per client uuid.
    static QHash<QString, Figures> figuresOf(const std::vector<Project>& projects,
                                             const std::vector<PaymentRecord>& payments);
    static QString summary(const Figures& f);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    Repositories& repos_;
    // The figures change with projects and payments, not with a keystroke.
    struct FiguresCache {
        std::shared_ptr<const void> projects, payments;
        QHash<QString, Figures> figures;
    };
    mutable FiguresCache cache_;
};
