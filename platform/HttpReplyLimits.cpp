#include "platform/HttpReplyLimits.h"

#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QVariant>

#include <zlib.h>

namespace palvo {

namespace {

constexpr const char* limitProperty = "palvo.replyLimit";
constexpr const char* limiterProperty = "palvo.replyLimiter";

// Lives as the reply's child: takes the body in (unpacking it where it came compressed)
// as it arrives, and the deadline ends with the reply.
class ReplyLimiter final : public QObject {
public:
    ReplyLimiter(QNetworkReply* reply, qint64 maximumBytes)
        : QObject(reply)
        , reply_(reply)
        , maximumBytes_(maximumBytes)
    {
    }

    ~ReplyLimiter() override
    {
        if (coding_ == Coding::compressed)
            inflateEnd(&stream_);
    }

    ReplyLimiter(const ReplyLimiter&) = delete;
    ReplyLimiter& operator=(const ReplyLimiter&) = delete;

    void setDeadline(Cancellable timer) { timer_ = std::move(timer); }
    const QByteArray& body() const { return body_; }

    // The headers arrived: an announced length beyond the bound ends the reply before
    // its body comes; the coding says how the body is taken in.
    void readHeaders()
    {
        // Each answer of a redirection starts over (Qt drops the bodies of the redirecting ones).
        if (coding_ == Coding::compressed)
            inflateEnd(&stream_);
        stream_ = {};
        coding_ = Coding::unknown;
        rawDeflate_ = ended_ = false;
        received_ = 0;
        body_.clear();
        const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maximumBytes_)
            return stop(ReplyLimit::tooLarge);
        const QByteArray coding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
        if (coding.isEmpty() || coding == "identity") {
            coding_ = Coding::plain;
        } else if (coding == "gzip" || coding == "x-gzip" || coding == "deflate") {
            // Gzip and zlib streams both, told apart by their header.
            coding_ = inflateInit2(&stream_, MAX_WBITS + 32) == Z_OK ? Coding::compressed : Coding::undecodable;
            rawDeflate_ = coding == "deflate";
        } else {
            coding_ = Coding::undecodable;
        }
    }

    // Takes in what arrived, one buffer at a time, until nothing is left or a bound ends it.
    void takeIn()
    {
        if (coding_ == Coding::unknown)
            readHeaders();
        QByteArray chunk(replyBufferBytes, Qt::Uninitialized);
        while (!stopped()) {
            const qint64 count = reply_->read(chunk.data(), chunk.size());
            if (count <= 0)
                return;
            received_ += count;
            if (received_ > maximumBytes_)
                return stop(ReplyLimit::tooLarge);
            switch (coding_) {
            case Coding::unknown:
            case Coding::plain: append(chunk.constData(), count); break;
            case Coding::compressed: unpack(chunk.constData(), count); break;
            case Coding::undecodable: break; // counted, never kept
            }
        }
    }

    // The reply ended: a compressed body that was cut short is no body.
    void finish()
    {
        takeIn();
        if (coding_ == Coding::compressed && !ended_ && !stopped())
            giveUpDecoding();
    }

private:
    enum class Coding { unknown, plain, compressed, undecodable };

    bool stopped() const { return exceededLimit(reply_) != ReplyLimit::none; }

    void stop(ReplyLimit limit)
    {
        body_.clear();
        if (reply_->isFinished() || stopped())
            return;
        reply_->setProperty(limitProperty, int(limit));
        reply_->abort();
    }

    void append(const char* bytes, qint64 count)
    {
        if (body_.size() + count > maximumBytes_)
            return stop(ReplyLimit::tooLarge);
        body_.append(bytes, qsizetype(count));
    }

    void giveUpDecoding()
    {
        body_.clear();
        inflateEnd(&stream_);
        coding_ = Coding::undecodable;
    }

    // Unpacks one buffer, never more than one buffer of output before the bound is
    // checked again: a small input may stand for gigabytes.
    void unpack(const char* bytes, qint64 count)
    {
        if (ended_)
            return; // whatever follows the end of the stream is not body
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
        stream_.avail_in = uInt(count);
        char out[replyBufferBytes];
        while (stream_.avail_in > 0 && !stopped()) {
            stream_.next_out = reinterpret_cast<Bytef*>(out);
            stream_.avail_out = sizeof out;
            int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_DATA_ERROR && rawDeflate_ && stream_.total_out == 0 && stream_.total_in <= uLong(count)) {
                // "deflate" from a server that leaves out the zlib header: the bare stream.
                rawDeflate_ = false;
                inflateEnd(&stream_);
                stream_ = {};
                if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) {
                    coding_ = Coding::undecodable;
                    body_.clear();
                    return;
                }
                stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
                stream_.avail_in = uInt(count);
                continue;
            }
            rawDeflate_ = false;
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return giveUpDecoding();
            append(out, qint64(sizeof out - stream_.avail_out));
            if (status == Z_STREAM_END) {
                ended_ = true;
                return;
            }
            if (status == Z_BUF_ERROR)
                return; // needs more input
        }
    }

    QNetworkReply* reply_;
    qint64 maximumBytes_;
    qint64 received_ = 0;
    Coding coding_ = Coding::unknown;
    bool rawDeflate_ = false;
    bool ended_ = false;
    z_stream stream_ {};
    QByteArray body_;
    Cancellable timer_;
};

// The reply's limiter (its child, so it lives as long as the reply); none for a reply
// that `boundedGet` did not start.
const ReplyLimiter* limiterOf(const QNetworkReply* reply)
{
    return static_cast<const ReplyLimiter*>(reply->property(limiterProperty).value<QObject*>());
}

} // namespace

QNetworkReply* boundedGet(QNetworkAccessManager& network, QNetworkRequest request, qint64 maximumBytes, double deadlineSeconds)
{
    assertMainThread("boundedGet");
    // Asked for by name, compressed bodies come as they are sent: Qt leaves them packed,
    // and the limiter unpacks them while it counts.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    QNetworkReply* reply = network.get(request);
    auto* limiter = new ReplyLimiter(reply, maximumBytes);
    reply->setProperty(limiterProperty, QVariant::fromValue<QObject*>(limiter));
    // Qt stops reading from the server while this much waits to be taken in.
    reply->setReadBufferSize(replyBufferBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, limiter, [limiter] { limiter->readHeaders(); });
    QObject::connect(reply, &QNetworkReply::readyRead, limiter, [limiter] { limiter->takeIn(); });
    // Connected before the caller's own handler, so the body is complete when that runs.
    QObject::connect(reply, &QNetworkReply::finished, limiter, [limiter] { limiter->finish(); });
    QPointer<QNetworkReply> guard(reply);
    limiter->setDeadline(RunLoop::main().schedule(deadlineSeconds, [guard] {
        if (guard && !guard->isFinished() && exceededLimit(guard) == ReplyLimit::none) {
            guard->setProperty(limitProperty, int(ReplyLimit::tooSlow));
            guard->abort();
        }
    }));
    return reply;
}

ReplyLimit exceededLimit(const QNetworkReply* reply)
{
    return ReplyLimit(reply->property(limitProperty).toInt());
}

QByteArray limitedReplyBody(const QNetworkReply* reply)
{
    const ReplyLimiter* limiter = limiterOf(reply);
    return limiter ? limiter->body() : QByteArray();
}

} // namespace palvo
