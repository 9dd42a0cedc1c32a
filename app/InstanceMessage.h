#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace palvo::instance_message {

// What a later start hands the running instance: a list of texts (its command URLs and
// file paths) as a QDataStream (Qt 6.4 format), sent after a 32-bit length in network
// byte order. A message is bounded in bytes and in texts, so that no later start can
// make the running one take in more than it can carry out at once.
inline constexpr quint32 maximumBytes = 1 << 20;
inline constexpr qsizetype maximumTexts = 256;

// The length word and the list.
QByteArray encode(const QStringList& texts);

// Why the running instance would refuse the message of `texts` (more texts or more bytes
// than a message may carry), for the later start to say so before it sends anything;
// none when it would take it.
std::optional<QString> refusal(const QStringList& texts);

// The list of a message's body (the bytes after the length word); none, with the
// reason in `error`, when the body is not exactly one list or holds more than
// `maximumTexts` texts.
std::optional<QStringList> decode(const QByteArray& body, QString* error = nullptr);

} // namespace palvo::instance_message
