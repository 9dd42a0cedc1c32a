#include "platform/HttpReplyLimits.h"

#include "foundation/Cancellable.h"
#include "foundation/RunLoop.h"

#include <QNetworkReply>
#include <QPointer>
#include <QVariant>

namespace palvo {

namespace {

constexpr const char* limitProperty = "palvo.replyLimit";

// Lives as the reply's child: the deadline ends with the reply.
class ReplyDeadline final : public QObject {
public:
    ReplyDeadline(QNetworkReply* reply, Cancellable timer) : QObject(reply), timer_(std::move(timer)) {}

private:
    Cancellable timer_;
};

void stop(QNetworkReply* reply, ReplyLimit limit)
{
    if (reply->isFinished() || exceededLimit(reply) != ReplyLimit::none)
        return;
    reply->setProperty(limitProperty, int(limit));
    reply->abort();
}

} // namespace

void limitReply(QNetworkReply* reply, qint64 maximumBytes, double deadlineSeconds)
{
    assertMainThread("limitReply");
    // The announced length ends it before the body comes; what arrives (unpacked, when
    // the server compressed it) ends it when there was no announcement or it lied.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maximumBytes] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maximumBytes)
            stop(reply, ReplyLimit::tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maximumBytes](qint64 received, qint64) {
        if (received > maximumBytes)
            stop(reply, ReplyLimit::tooLarge);
    });
    QPointer<QNetworkReply> guard(reply);
    new ReplyDeadline(reply, RunLoop::main().schedule(deadlineSeconds, [guard] {
        if (guard)
            stop(guard, ReplyLimit::tooSlow);
    }));
}

ReplyLimit exceededLimit(const QNetworkReply* reply)
{
    return ReplyLimit(reply->property(limitProperty).toInt());
}

} // namespace palvo
