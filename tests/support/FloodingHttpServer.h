#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace palvo::test {

// A loopback HTTP server on a thread of its own whose answer never ends: it sends the
// body as fast as the client takes it, until the client closes the connection, and says
// how much it sent by then. With `chunked`, the body comes in chunks of the chunked
// transfer coding; with `compressed`, it is an endless gzip stream of zeros (a megabyte
// of zeros in about a kilobyte: a decompression bomb), announced as such.
//
// Being on its own thread, it floods as a real server would, whatever the client's event
// loop does; and what it sees (the connection closed) is the client's doing, not a time.
class FloodingHttpServer {
public:
    struct Body {
        bool chunked = false;
        bool compressed = false;
    };

    explicit FloodingHttpServer(Body body)
        : body_(body)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        block_ = body.compressed ? compressedZeros() : QByteArray(kPlainBlockBytes, 'x');
        thread_ = std::thread([this] { serve(); });
    }

    ~FloodingHttpServer()
    {
        stopping_ = true;
        {
            std::lock_guard lock(mutex_);
            if (connection_ >= 0)
                ::shutdown(connection_, SHUT_RDWR); // ends a send that waits for the client
        }
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }

    FloodingHttpServer(const FloodingHttpServer&) = delete;
    FloodingHttpServer& operator=(const FloodingHttpServer&) = delete;

    bool listening() const { return port_ != 0; }
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/endless").arg(port_)); }
    // Whether the client closed the connection (the server's send failed, or it read the
    // end of the request side).
    bool connectionClosed() const { return closed_; }
    // Bytes of the body sent before that, as they went over the wire (compressed ones compressed).
    qint64 bodyBytesSent() const { return sent_; }
    // How much of the body a client unpacks from what was sent (the same, uncompressed).
    qint64 bodyBytesMeant() const { return body_.compressed ? sent_.load() / block_.size() * kZerosPerBlock : sent_.load(); }
    // The largest receive buffer the kernel gave the client's end of the connection while
    // the body flowed (the client is this process): the most one read of the client's
    // socket can take in at once.
    qint64 largestClientReceiveBuffer() const { return clientReceiveBuffer_; }

    // The plain body goes in blocks of this size; the compressed one in blocks that unpack
    // to a megabyte each.
    static constexpr qint64 kPlainBlockBytes = 16 * 1024;
    static constexpr qint64 kZerosPerBlock = 1 << 20;

private:
    // The descriptor of this process's socket whose local port is `port` (the client's end
    // of the connection the server accepted); -1 when there is none.
    static int clientSocket(quint16 port)
    {
        DIR* folder = ::opendir("/proc/self/fd");
        if (!folder)
            return -1;
        int found = -1;
        while (const dirent* entry = ::readdir(folder)) {
            const int descriptor = std::atoi(entry->d_name);
            sockaddr_in address {};
            socklen_t length = sizeof address;
            if (descriptor > 2 && ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET
                && ntohs(address.sin_port) == port) {
                found = descriptor;
                break;
            }
        }
        ::closedir(folder);
        return found;
    }

    // Follows the receive buffer of the client's end, which the kernel grows as the client
    // reads; a descriptor that no longer names that socket is left alone.
    void noteClientReceiveBuffer(int descriptor, quint16 port)
    {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        int size = 0;
        socklen_t sizeLength = sizeof size;
        if (descriptor >= 0 && ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0 && ntohs(address.sin_port) == port
            && ::getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &size, &sizeLength) == 0 && size > clientReceiveBuffer_.load())
            clientReceiveBuffer_ = size;
    }

    // The gzip header, then a megabyte of zeros compressed and fully flushed: the flush
    // leaves the compressor as it started, so the same bytes may follow again and again.
    QByteArray compressedZeros()
    {
        z_stream stream {};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        const QByteArray zeros(kZerosPerBlock, '\0');
        QByteArray out(int(deflateBound(&stream, kZerosPerBlock)) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        out.truncate(qsizetype(stream.total_out));
        deflateEnd(&stream);
        // The gzip header is only once at the front; every later block is the deflate part.
        header_ = out.left(10);
        return out.mid(10);
    }

    bool sendAll(int socket, const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = ::send(socket, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            done += sent;
        }
        return true;
    }

    void serve()
    {
        while (!stopping_) {
            sockaddr_in peer {};
            socklen_t peerLength = sizeof peer;
            const int socket = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
            if (socket < 0)
                return;
            const quint16 clientPort = ntohs(peer.sin_port);
            const int client = clientSocket(clientPort);
            {
                std::lock_guard lock(mutex_);
                connection_ = socket;
            }
            // The server's own buffer stays small, so that what it counts as sent is
            // close to what the client's side took.
            const int small = 16 * 1024;
            ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            QByteArray request;
            char buffer[4096];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, got);
            }
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
            if (body_.chunked)
                head += "Transfer-Encoding: chunked\r\n";
            if (body_.compressed)
                head += "Content-Encoding: gzip\r\n";
            head += "Connection: close\r\n\r\n";
            bool open = sendAll(socket, head);
            if (open && body_.compressed)
                open = sendBody(socket, header_, false);
            while (open && !stopping_) {
                noteClientReceiveBuffer(client, clientPort);
                open = sendBody(socket, block_, true);
                // A client that closed its end is gone, even while the kernel still takes bytes.
                pollfd poll { socket, POLLRDHUP, 0 };
                if (::poll(&poll, 1, 0) > 0 && (poll.revents & (POLLRDHUP | POLLHUP | POLLERR)))
                    open = false;
            }
            closed_ = !stopping_;
            {
                std::lock_guard lock(mutex_);
                connection_ = -1;
            }
            ::close(socket);
        }
    }

    bool sendBody(int socket, const QByteArray& bytes, bool counted)
    {
        const QByteArray framed = body_.chunked ? QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n" : bytes;
        if (!sendAll(socket, framed))
            return false;
        if (counted)
            sent_ += bytes.size();
        return true;
    }

    Body body_;
    int listener_ = -1;
    quint16 port_ = 0;
    QByteArray header_;
    QByteArray block_;
    std::thread thread_;
    std::mutex mutex_;
    int connection_ = -1;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> closed_ = false;
    std::atomic<qint64> sent_ = 0;
    std::atomic<qint64> clientReceiveBuffer_ = 0;
};

} // namespace palvo::test
