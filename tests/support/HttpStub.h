/*
 * Gives a test a real HTTP endpoint on a local port, driven by Qt socket signals, so answers go
 * out only while Qt's events are processed. The constructor takes the complete raw reply, which
 * response() can build, and url() tells the client where to connect.
 */
#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace palvo::test {

// A loopback HTTP server that answers every request with one fixed response and counts
// the requests.
class HttpStub {
public:
    explicit HttpStub(QByteArray response) : response_(std::move(response))
    {
        // With no port named the system picks a free one, which url() reads back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // One buffer per connection, since a request's head may arrive over several reads.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    ++requests_;
                    socket->write(response_);
                    // Qt sends the pending bytes before it closes.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    int requests() const { return requests_; }

    static QByteArray response(int status, const QByteArray& body, const QByteArray& type = "application/octet-stream")
    {
        // The length counts bytes: a body of "ok" gives Content-Length: 2.
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    QTcpServer server_;
    QByteArray response_;
    int requests_ = 0;
};

} // namespace palvo::test
