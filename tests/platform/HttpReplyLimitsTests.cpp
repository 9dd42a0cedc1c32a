#include "platform/HttpReplyLimits.h"
#include "tests/support/FloodingHttpServer.h"
#include "tests/support/HttpStub.h"
#include "tests/support/ProcessUntil.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Bytes this process has read through read(2) and its kind, sockets included.
qint64 bytesReadByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// `bytes` compressed as a gzip (windowBits 31), zlib (15) or bare deflate (-15) stream.
QByteArray compressed(const QByteArray& bytes, int windowBits)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray answer(const QByteArray& body, const QByteArray& coding = {})
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + (coding.isEmpty() ? QByteArray() : "Content-Encoding: " + coding + "\r\n")
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

// A server that never stops sending: the reply ends as soon as its body (unpacked, when
// it is compressed) passes the bound, the connection closes (the server sees it), and
// only about the bound is read, whatever the server still sends. The deadline (virtual
// time here, never advanced) plays no part: the bound alone ends it.
TEST(HttpReplyLimits, AnEndlessAnswerEndsAtItsBoundAndItsConnectionCloses)
{
    const struct {
        const char* what;
        FloodingHttpServer::Body body;
    } cases[] = {
        { "a plain body", { false, false } },
        { "a chunked body", { true, false } },
        { "a gzip bomb", { false, true } },
        { "a chunked gzip bomb", { true, true } },
    };
    constexpr qint64 bound = 1 << 20;
    for (const auto& c : cases) {
        FloodingHttpServer server(c.body);
        ASSERT_TRUE(server.listening()) << c.what;
        QNetworkAccessManager network;
        const qint64 readBefore = bytesReadByThisProcess();
        QNetworkReply* reply = boundedGet(network, QNetworkRequest(server.address()), bound, 30);

        ASSERT_TRUE(processUntil([&] { return reply->isFinished(); })) << c.what;
        EXPECT_EQ(exceededLimit(reply), ReplyLimit::tooLarge) << c.what;
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError) << c.what;
        EXPECT_TRUE(limitedReplyBody(reply).isEmpty()) << c.what << ": nothing of a refused body is kept";
        // Nothing reads on: the server finds the connection closed.
        EXPECT_TRUE(processUntil([&] { return server.connectionClosed(); })) << c.what;
        // What came in: the bound, what Qt buffers between the socket and the limiter
        // (the socket's, the reply's, the hand-over between threads and the reply's read
        // buffer, each a buffer's worth), and one read of what the kernel held.
        const qint64 read = bytesReadByThisProcess() - readBefore;
        EXPECT_LE(read, bound + 4 * replyBufferBytes + server.largestClientReceiveBuffer())
            << c.what << ": read " << read << ", the kernel's buffer " << server.largestClientReceiveBuffer() << ", sent " << server.bodyBytesSent();
        if (c.body.compressed) {
            EXPECT_GT(server.bodyBytesMeant(), bound) << c.what << ": what was sent unpacks beyond the bound";
        }
        delete reply;
    }
}

TEST(HttpReplyLimits, ABodyWithinItsBoundIsUnpackedAndOneThatDoesNotUnpackIsEmpty)
{
    // Text that does not compress to nothing, so that a part of its stream is a part.
    QByteArray numbers;
    for (int i = 0; i < 5000; ++i)
        numbers += QByteArray::number(i * 7919 % 10007) + ' ';
    const QByteArray json = "{\"lyrics\": \"" + numbers + "\"}";
    const QByteArray zeros(3 << 20, '\0');
    const struct {
        const char* what;
        QByteArray response;
        QByteArray body;
        ReplyLimit limit;
    } cases[] = {
        { "a plain body", answer(json), json, ReplyLimit::none },
        { "a gzip body", answer(compressed(json, 31), "gzip"), json, ReplyLimit::none },
        { "a deflate body (zlib)", answer(compressed(json, 15), "deflate"), json, ReplyLimit::none },
        { "a deflate body without the zlib header", answer(compressed(json, -15), "deflate"), json, ReplyLimit::none },
        { "a small gzip body that unpacks beyond the bound", answer(compressed(zeros, 31), "gzip"), {}, ReplyLimit::tooLarge },
        { "a damaged gzip body", answer(compressed(json, 31).left(2000) + QByteArray(3000, 'x'), "gzip"), {}, ReplyLimit::none },
        { "a gzip body cut short", answer(compressed(json, 31).left(2000), "gzip"), {}, ReplyLimit::none },
        { "a coding that was not asked for", answer(json, "br"), {}, ReplyLimit::none },
        { "a length announced beyond the bound", "HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\n\r\n" + json, {}, ReplyLimit::tooLarge },
    };
    for (const auto& c : cases) {
        HttpStub stub(c.response);
        QNetworkAccessManager network;
        QNetworkReply* reply = boundedGet(network, QNetworkRequest(stub.url()), 1 << 20, 30);
        ASSERT_TRUE(processUntil([&] { return reply->isFinished(); })) << c.what;
        EXPECT_EQ(exceededLimit(reply), c.limit) << c.what;
        EXPECT_EQ(limitedReplyBody(reply), c.body) << c.what;
        delete reply;
    }
}
