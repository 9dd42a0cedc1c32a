#pragma once

#include <QtGlobal>

class QNetworkReply;

namespace palvo {

// Which bound ended a download early.
enum class ReplyLimit { none, tooLarge, tooSlow };

// Bounds a download from a server outside Palvo: `reply` is aborted as soon as its body
// is larger than `maximumBytes` (by the length its headers announce, or by what has
// arrived), and when it has not finished `deadlineSeconds` after this call, however
// steadily a server drips bytes (a transfer time-out only counts the time without any).
// It then finishes with QNetworkReply::OperationCanceledError, and `exceededLimit` says
// which bound it met. The deadline runs on the main run loop. Main thread only.
void limitReply(QNetworkReply* reply, qint64 maximumBytes, double deadlineSeconds);
ReplyLimit exceededLimit(const QNetworkReply* reply);

} // namespace palvo
