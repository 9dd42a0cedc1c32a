#pragma once

#include <QByteArray>
#include <QtGlobal>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace palvo {

// Which bound ended a download early.
enum class ReplyLimit { none, tooLarge, tooSlow };

// How much of an answer Qt may hold that Palvo has not taken in yet: the transfer waits
// (the server is not read from) while this much is waiting. The body is counted as it is
// taken in, so a download ends within one such read of its bound.
inline constexpr qint64 replyBufferBytes = 64 * 1024;

// Gets `request` from a server outside Palvo with bounds on its answer. The reply is
// aborted (which ends its connection) as soon as its body is larger than `maximumBytes`:
// by the length its headers announce, by the bytes that arrived, and, for a compressed
// body, by the bytes it unpacks to (Palvo unpacks gzip and deflate bodies itself, one
// read at a time, so a small answer that unpacks to gigabytes ends at the bound too). It
// is aborted as well when it has not finished `deadlineSeconds` after this call, however
// steadily a server drips bytes (a transfer time-out only counts the time without any).
// An aborted reply finishes with QNetworkReply::OperationCanceledError, and
// `exceededLimit` says which bound it met. The body is `limitedReplyBody`, not the
// reply's own data; a body that does not unpack (a coding other than gzip or deflate, or
// a damaged stream) is empty. The deadline runs on the main run loop. Main thread only.
QNetworkReply* boundedGet(QNetworkAccessManager& network, QNetworkRequest request, qint64 maximumBytes, double deadlineSeconds);

ReplyLimit exceededLimit(const QNetworkReply* reply);
// The body of a reply from `boundedGet`, unpacked, as far as it arrived.
QByteArray limitedReplyBody(const QNetworkReply* reply);

} // namespace palvo
