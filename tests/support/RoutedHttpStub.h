/*
 * Plays a small web service for a client under test, driven by Qt socket signals while events are
 * processed. respond() and closeWithoutAnswer() fill a table by path, and the read handler looks
 * it up once a request's head is complete. The head is recorded before the lookup, so unanswered
 * requests show up in requests() too.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>


namespace palvo::test {

// A loopback HTTP server: answers each request by its path (without the query) with a
// canned response, or never when the path has none. Records every request's head.
class RoutedHttpStub {
public:
    RoutedHttpStub()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end);
                    // Emptied so that later reads on this connection don't record the same head
                    // again.
                    buffer->clear();
                    requests_.append(head);
                    // "GET /a?x=1 HTTP/1.1" gives the target "/a?x=1" and then the path "/a";
                    // value() yields an empty array where a part is absent.
                    const QByteArray target = head.split(' ').value(1);
                    const QByteArray path = target.split('?').value(0);
                    const auto found = responses_.constFind(path);
                    // The connection stays open here, so the client waits until it gives up.
                    if (found == responses_.constEnd())
                        return; // never answers
                    socket->write(*found);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    void respond(const QByteArray& path, int status, const QByteArray& body)
    {
        // Setting a path again replaces its earlier answer, for requests looked up from then on.
        responses_.insert(path,
            "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n" + body);
    }
    // An empty entry still counts as found: nothing is written and the connection closes, unlike a
    // path with no entry.
    void closeWithoutAnswer(const QByteArray& path) { responses_.insert(path, QByteArray()); }

    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }
    // Each request's head: the request line and the header lines.
    const QList<QByteArray>& requests() const { return requests_; }
    QList<QByteArray> requestLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray& head : requests_)
            lines << head.left(head.indexOf("\r\n"));
        return lines;
    }

private:
    QTcpServer server_;
    QHash<QByteArray, QByteArray> responses_;
    QList<QByteArray> requests_;
};

} // namespace palvo::test
