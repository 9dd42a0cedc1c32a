/*
 * Turns a list of texts into a length-prefixed message and back. encode writes the length word,
 * while decode expects the body without it, so the reader strips the word first and applies the
 * byte limit to it; decode checks only the number of texts. Both directions use one fixed stream
 * version, so two processes agree on the layout.
 */
#include "app/InstanceMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace palvo::instance_message {

namespace {

constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

} // namespace

QByteArray encode(const QStringList& texts)
{
    QByteArray body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << texts;
    QByteArray message(4, Qt::Uninitialized);
    // The length leaves itself out: an empty list is a body of 4 bytes, its zero count, so the
    // whole message is 8 bytes.
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

std::optional<QString> refusal(const QStringList& texts)
{
    if (texts.size() > maximumTexts)
        return QStringLiteral("The running Palvo takes at most %1 files or commands at once, and this start names %2; nothing was handed over")
            .arg(maximumTexts)
            .arg(texts.size());
    // Without the length word this is the number the receiver compares; exactly maximumBytes still
    // passes.
    if (const qsizetype bytes = encode(texts).size() - 4; bytes > qsizetype(maximumBytes))
        return QStringLiteral("The running Palvo takes at most %1 bytes of files and commands at once, and this start's come to %2; nothing was handed over")
            .arg(maximumBytes)
            .arg(bytes);
    return std::nullopt;
}

std::optional<QStringList> decode(const QByteArray& body, QString* error)
{
    const auto refuse = [error](const QString& why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The list's count comes first: it is checked before the stream makes room for that
    // many texts, which a forged count would make room for by the billion.
    if (body.size() < 4)
        return refuse(QStringLiteral("it is not one list of texts"));
    const quint32 count = qFromBigEndian<quint32>(body.constData());
    if (count > quint32(maximumTexts))
        return refuse(QStringLiteral("it holds %1 texts, more than %2").arg(count).arg(maximumTexts));
    QDataStream stream(body);
    stream.setVersion(streamVersion);
    QStringList texts;
    stream >> texts;
    // A body cut short shows in the status, bytes left over after the list in atEnd.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return refuse(QStringLiteral("it is not one list of texts"));
    return texts;
}

} // namespace palvo::instance_message
