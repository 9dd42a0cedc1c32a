#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace palvo::test {

// A loopback HTTP server whose answer never ends: to every request it sends `head` (the
// status line and headers, through the blank line), then `chunk` again and again, one
// every `intervalMs` while the connection takes it, until the client hangs up. A server
// that floods (a short interval, a large chunk) or drips (a long interval, one byte) for
// clients that must cut a download short.
class StreamingHttpStub {
public:
    StreamingHttpStub(QByteArray head, QByteArray chunk, int intervalMs)
        : head_(std::move(head))
        , chunk_(std::move(chunk))
        , intervalMs_(intervalMs)
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    buffer->clear();
                    ++requests_;
                    socket->write(head_);
                    auto* timer = new QTimer(socket);
                    QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
                        // Only as fast as the client reads: the stub's own memory stays small.
                        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < (1 << 20)) {
                            socket->write(chunk_);
                            sent_ += chunk_.size();
                        }
                    });
                    timer->start(intervalMs_);
                });
            }
        });
    }

    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }
    int requests() const { return requests_; }
    // Bytes of the body written so far, over all connections.
    qint64 bodyBytesSent() const { return sent_; }

    static QByteArray okHead(const QByteArray& type = "application/json")
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\n\r\n";
    }

private:
    QTcpServer server_;
    QByteArray head_;
    QByteArray chunk_;
    int intervalMs_;
    int requests_ = 0;
    qint64 sent_ = 0;
};

} // namespace palvo::test
