/*
 * Plays the tickets API from memory: its coroutines work on the public fields and finish without
 * suspending. A test fills the fields before a call and checks the counters and lists after it.
 * Replying and closing change the status inside `threadAnswer`, so a later thread() shows the
 * effect, while `tickets` stays as the test set it.
 */
#pragma once

#include "api/api_exception.h"
#include "tickets_api.h"

#include <QHash>
#include <QStringList>

// The tickets server as a test scripts it: canned answers, a failure switch, and what was asked.
// Install it with setTicketsApi(std::make_shared<ScriptedTickets>()).
class ScriptedTickets : public TicketsApi {
public:
    QList<TicketInfo> tickets;
    TicketThread threadAnswer;
    bool fail = false;
    int listCalls = 0;
    int threadCalls = 0;
    int byteFetches = 0;
    QHash<qint64, QByteArray> images;  // attachment bytes; others answer a placeholder
    QList<std::pair<QString, QList<PendingImage>>> replies;
    QList<QStringList> created;  // subject, category, priority, body

    QCoro::Task<QList<TicketInfo>> list() override {
        // Counted before the failure check, so failed calls show in the counter too.
        ++listCalls;
        if (fail) throw ApiException(QStringLiteral("network_error"));
        QList<TicketInfo> copy = tickets;  // co_return may move from what it is given
        co_return copy;
    }
    QCoro::Task<TicketThread> thread(qint64) override {
        ++threadCalls;
        if (fail) throw ApiException(QStringLiteral("network_error"));
        TicketThread copy = threadAnswer;
        co_return copy;
    }
    QCoro::Task<TicketInfo> create(QString subject, QString category, QString priority,
                                   QString body, QList<PendingImage>) override {
        if (fail) throw ApiException(QStringLiteral("error"), 422);
        created << QStringList{subject, category, priority, body};
        TicketInfo t;
        // A fixed id that tests can expect; list() does not show the new ticket unless the test
        // adds it.
        t.id = 41;
        co_return t;
    }
    QCoro::Task<void> reply(qint64, QString body, QList<PendingImage> images) override {
        // A failed reply leaves no trace: neither `replies` nor the thread's status changes.
        if (fail) throw ApiException(QStringLiteral("network_error"));
        replies << std::pair{body, images};
        threadAnswer.ticket.status = QStringLiteral("open");
        co_return;
    }
    QCoro::Task<void> close(qint64) override {
        threadAnswer.ticket.status = QStringLiteral("closed");
        co_return;
    }
    QCoro::Task<QByteArray> attachmentBytes(qint64 id) override {
        ++byteFetches;
        if (fail) throw ApiException(QStringLiteral("download_failed"));
        // With no entry for id 7 the bytes are "image-7", so attachments without an entry still
        // differ from each other.
        QByteArray bytes = images.value(id, QByteArray("image-") + QByteArray::number(id));
        co_return bytes;
    }
};

