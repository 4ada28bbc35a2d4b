/*
 * Runs a tiny HTTP server on a free loopback port so that a client under test can be given fixed
 * answers, kept waiting or cut off. Bytes from a connection gather in a buffer of its own until
 * one whole request has arrived; the request is then recorded in `seen`, and the mode set at that
 * moment decides what becomes of the socket. Everything is driven by socket signals, so the test's
 * event loop must run for the peer to accept or read. An answer closes its connection, which keeps
 * it to one request per connection.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

struct PeerRequest {
    QByteArray method, path, body;
};

// A scripted HTTP peer: answers each request as told, holds requests until released, or drops
// the connection without answering.
class ScriptedPeer : public QObject {
public:
    enum class Mode { answer, hold, drop };

    ScriptedPeer() {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained each
            // time.
            while (QTcpSocket* s = server_.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        });
    }
    QUrl base() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(server_.serverPort()));
    }
    void answer(int status, QByteArray body, QByteArray type = "application/json") {
        mode = Mode::answer;
        status_ = status;
        body_ = std::move(body);
        type_ = std::move(type);
    }
    // Answers the oldest held request with `body`.
    void releaseOne(const QByteArray& body) {
        // There must be a held request: takeFirst on an empty list is not allowed, so wait until
        // heldCount() is above zero.
        QTcpSocket* s = held_.takeFirst();
        write(s, 200, body, "application/octet-stream");
    }
    int heldCount() const { return int(held_.size()); }
    // In answer mode, a request whose path contains `pathPart` gets this answer instead.
    void answerFor(QByteArray pathPart, int status, QByteArray body,
                   QByteArray type = "application/json") {
        byPath_ << PathAnswer{std::move(pathPart), status, std::move(body), std::move(type)};
    }

    Mode mode = Mode::answer;
    QList<PeerRequest> seen;
    QByteArray extraHeaders;  // sent with every answer, each line ending in "\r\n"

private:
    void onData(QTcpSocket* s) {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
        // The rest of the headers is still on its way; the buffer keeps what came and the next
        // readyRead carries on from it.
        if (headerEnd < 0) return;
        const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            if (line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n". With headers ending at 100 and a Content-Length of
        // 20, nothing happens until 124 bytes are in; without that header the length stays 0.
        if (buf.size() < headerEnd + 4 + length) return;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        seen << PeerRequest{first.value(0), first.value(1), buf.mid(headerEnd + 4, length)};
        // This ends the life of `buf`, a reference into the hash, so the request has to be copied
        // out first.
        buffers_.remove(s);
        switch (mode) {
            case Mode::answer: {
                // Rules are tried in the order they were added and the first match wins.
                for (const PathAnswer& a : byPath_)
                    if (seen.last().path.contains(a.pathPart)) {
                        write(s, a.status, a.body, a.type);
                        return;
                    }
                write(s, status_, body_, type_);
                break;
            }
            case Mode::hold:
                held_ << s;
                break;
            case Mode::drop:
                s->abort();
                break;
        }
    }
    void write(QTcpSocket* s, int status, const QByteArray& body, const QByteArray& type) {
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
                 "\r\nConnection: close\r\n" + extraHeaders +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the bytes queued above have been sent, unlike abort().
        s->disconnectFromHost();
    }

    struct PathAnswer {
        QByteArray pathPart;
        int status;
        QByteArray body, type;
    };

    QTcpServer server_;
    QList<PathAnswer> byPath_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<QTcpSocket*> held_;
    int status_ = 200;
    QByteArray body_ = "{}";
    QByteArray type_ = "application/json";
};
