#pragma once

#include "repos/entity_repo.h"

#include <QObject>
#include <QString>

#include <array>
#include <vector>

// One search over the records people look for by name, number or amount. The index holds each
// record's normalised texts; a repository change only marks its kinds stale, and the next
// search re-reads them, normalising again only the records whose texts changed.
class GlobalSearch : public QObject {
    Q_OBJECT

public:
    // In the order groups take when their best hits rank alike.
    enum class Kind { Client, Project, Task, Invoice, Payment, Expense, Note, Ledger };
    static constexpr int kKinds = 8;

    struct Sources {
        EntityRepo<Client>& clients;
        EntityRepo<Project>& projects;
        EntityRepo<TaskItem>& tasks;
        EntityRepo<Invoice>& invoices;
        EntityRepo<PaymentRecord>& payments;
        EntityRepo<Expense>& expenses;
        EntityRepo<NoteItem>& notes;
        EntityRepo<LedgerEntry>& ledger;
    };

    struct Hit {
        Kind kind;
        QString uuid;
        int score = 0;
    };

    struct Group {
        Kind kind;
        int total = 0;          // every match of the kind
        std::vector<Hit> hits;  // the best ones, best first
    };

    explicit GlobalSearch(const Sources& sources, QObject* parent = nullptr);

    // Reads what changed since the last search now, so that the next keystroke does not wait.
    void prepare() const { ensureFresh(); }
    // Groups with at least one match, the group with the best hit first; empty for a blank query.
    std::vector<Group> search(const QString& query, int perKind) const;

signals:
    // The records behind the index changed; a shown result may be out of date.
    void changed();

private:
    struct Entry {
        QString uuid;
        std::size_t raw = 0;  // hash of the texts as read: whether normalising again is needed
        QString title;        // normalised: ranks a hit on it above one elsewhere
        QString key;          // normalised number or amount: an exact match ranks first
        QString hay;          // normalised, every searched text
    };

    void markStale(const std::vector<Kind>& kinds);
    void ensureFresh() const;
    void rebuild(Kind kind) const;
    static int score(const Entry& e, const QStringList& terms, const QString& whole);

    Sources sources_;
    bool attached_ = true;  // false once a repository has gone (tests reset them)
    mutable std::array<std::vector<Entry>, kKinds> entries_;
    mutable std::array<bool, kKinds> stale_{};
    // The previous query and its matches by kind: typing on narrows them.
    mutable QString lastQuery_;
    mutable std::array<std::vector<int>, kKinds> lastMatches_;
    mutable bool lastValid_ = false;
};
