/*
 * Decides by a lock file which process is the instance, and passes later starts' arguments to it
 * over a local socket. claim replaces the socket only after it has the lock, so a start that loses
 * leaves the running instance's socket alone. Each connection then goes from accept to readFrom,
 * which waits for a whole message, decodes it, answers and emits messageReceived. forward is the
 * sending half and runs in the later process.
 */
#include "app/SingleInstance.h"

#include "app/InstanceMessage.h"
#include "foundation/Log.h"
#include "foundation/OutsideFiles.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace palvo {

namespace {

const Logger& log()
{
    static const Logger logger(QStringLiteral("SingleInstance"));
    return logger;
}

const char kAcknowledgement = 1;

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
    // The socket closes while the lock is still held; the other way round, a new instance could
    // already be listening on the same path when this one cleans up.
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

SingleInstance::Claim SingleInstance::claim()
{
    if (claimed_)
        return Claim::taken;
    failure_.clear();
    const auto impossible = [this](const QString& what) {
        failure_ = what;
        log().error(what);
        return Claim::impossible;
    };
    if (!QDir().mkpath(folder_))
        return impossible(QStringLiteral("The folder %1 for the instance lock cannot be created").arg(folder_));
    // mkpath also succeeds on a folder that is already there, whatever its permissions, so they
    // are set at each claim.
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The lock reads a lock file it finds to see whether its process still runs: a pipe or
    // a device in its place would hold this start for good (and no signal ends it there).
    if (const std::optional<QString> refusal = outside_files::specialFile(lockPath()))
        return impossible(QStringLiteral("The instance lock cannot be used: %1").arg(*refusal));
    // Cleared so that an older error is not reported as the lock's; if it stays 0, the message
    // says "unknown error".
    errno = 0;
    if (!lock_.tryLock(0)) {
        // The lock file's own write failing leaves its reason (a full or read-only disk).
        const int reason = errno;
        switch (lock_.error()) {
        case QLockFile::LockFailedError: return Claim::heldElsewhere;
        case QLockFile::PermissionError:
            return impossible(QStringLiteral("The instance lock %1 cannot be created: permission denied").arg(lockPath()));
        default:
            return impossible(QStringLiteral("The instance lock %1 cannot be created: %2")
                                  .arg(lockPath(), reason ? QString::fromLocal8Bit(std::strerror(reason)) : QStringLiteral("unknown error")));
        }
    }
    claimed_ = true;

    // Whoever held the lock before is gone: a socket it left behind goes with it.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // A failed listen does not undo the claim: the lock alone keeps a second instance out, and
    // forward then cannot connect and returns false.
    if (!server_->listen(socketPath()))
        log().error(QStringLiteral("Cannot listen on %1: %2; arguments of later starts are not taken in")
                        .arg(socketPath(), server_->errorString()));
    return Claim::taken;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Bytes that came before readyRead was connected may bring no further signal, so the
        // socket is read once directly.
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    char header[4];
    // Peeking consumes nothing, so a message that arrives in pieces is measured afresh on each
    // signal: a length of 20 waits until 24 bytes are there.
    socket->peek(header, 4);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length > instance_message::maximumBytes) {
        log().error(QStringLiteral("Refused a message of %1 bytes from a later start").arg(length));
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + length))
        return;
    socket->skip(4);
    QString error;
    const std::optional<QStringList> arguments = instance_message::decode(socket->read(length), &error);
    if (!arguments) {
        log().error(QStringLiteral("Refused a message from a later start: %1").arg(error));
        socket->abort();
        return;
    }
    // The answer goes out before the signal, so slow receivers do not use up the sender's timeout.
    // It says that the message was decoded, not that it was carried out.
    socket->write(&kAcknowledgement, 1);
    socket->flush();
    socket->disconnectFromServer();
    emit messageReceived(*arguments);
}

// The timeout applies to each wait, not to the sum: with 3000, connecting, writing and one wait
// for the answer can take about 9 seconds. False does not prove that nothing arrived, since the
// answer may only be late.
bool SingleInstance::forward(const QString& folder, const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(QDir(folder).filePath(QStringLiteral("instance.socket")));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(instance_message::encode(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAcknowledgement;
}

} // namespace palvo
