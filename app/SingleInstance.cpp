#include "app/SingleInstance.h"

#include "foundation/Log.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace palvo {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("SingleInstance"));
    return logger;
}

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
const char kAcknowledgement = 1;

QByteArray encode(const QStringList& arguments)
{
    QByteArray body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << arguments;
    QByteArray message(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , folder_(std::move(folder))
    , lock_(QDir(folder_).filePath(QStringLiteral("instance.lock")))
{
    // Only a process that is gone makes the lock stale, never its age: an instance may
    // run for weeks.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (server_)
        server_->close();
    if (claimed_)
        lock_.unlock();
    claimed_ = false;
}

QString SingleInstance::defaultFolder()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("palvo"));
}

QString SingleInstance::lockPath() const { return QDir(folder_).filePath(QStringLiteral("instance.lock")); }
QString SingleInstance::socketPath() const { return QDir(folder_).filePath(QStringLiteral("instance.socket")); }

bool SingleInstance::claim()
{
    if (claimed_)
        return true;
    if (!QDir().mkpath(folder_)) {
        log().error(QStringLiteral("Cannot create %1 for the instance lock").arg(folder_));
        return false;
    }
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!lock_.tryLock(0)) {
        if (lock_.error() != QLockFile::LockFailedError)
            log().error(QStringLiteral("Cannot take the instance lock %1 (error %2)").arg(lockPath()).arg(int(lock_.error())));
        return false;
    }
    claimed_ = true;

    // Whoever held the lock before is gone: a socket it left behind goes with it.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (!server_->listen(socketPath()))
        log().error(QStringLiteral("Cannot listen on %1: %2; arguments of later starts are not taken in")
                        .arg(socketPath(), server_->errorString()));
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    char header[4];
    socket->peek(header, 4);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > maximumMessageBytes) {
        log().error(QStringLiteral("Refused a message of %1 bytes from a later start").arg(length));
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + length))
        return;
    socket->skip(4);
    const QByteArray body = socket->read(length);
    QDataStream stream(body);
    stream.setVersion(kStreamVersion);
    QStringList arguments;
    stream >> arguments;
    if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
        log().error(QStringLiteral("Refused a malformed message from a later start"));
        socket->abort();
        return;
    }
    socket->write(&kAcknowledgement, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(arguments);
}

bool SingleInstance::forward(const QString& folder, const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(QDir(folder).filePath(QStringLiteral("instance.socket")));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAcknowledgement;
}

} // namespace palvo
