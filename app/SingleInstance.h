#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace palvo {

// One Palvo per user session. The first process takes a lock file in the session's
// runtime folder and listens on a local socket beside it; a later process finds the lock
// taken and ends, after handing the running instance its arguments when it has some
// (the running instance hears them through `messageReceived`).
//
// The lock is released when the process ends, also when it crashes (a lock whose
// process is gone is taken over), and the socket of a crashed instance is replaced.
//
// On the socket a message is a list of texts (instance_message): a 32-bit length in
// network byte order, then the list. The instance answers one byte once it took the
// message in. A message larger than `instance_message::maximumBytes` or holding more than
// `instance_message::maximumTexts` texts is refused whole, with a line on the log.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        taken, // this process is the session's instance
        heldElsewhere, // another process holds the lock
        impossible, // no lock can be taken here at all; `failure` says why
    };

    // `folder`: where the lock and the socket live.
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // <runtime folder of the session>/palvo
    static QString defaultFolder();
    QString lockPath() const;
    QString socketPath() const;

    // Takes the lock and starts listening.
    Claim claim();
    bool isClaimed() const { return claimed_; }
    // Why the last claim was `impossible`: what could not be made, its path and the error.
    const QString& failure() const { return failure_; }
    // Stops listening and lets the lock go, so that a new instance can claim it.
    void release();

    // Hands `arguments` to the instance that listens in `folder` and waits (up to
    // `timeoutMs`) for it to take them; whether it did. Blocking: for a process that is
    // about to end, never on the running instance's own thread.
    static bool forward(const QString& folder, const QStringList& arguments, int timeoutMs = 3000);

signals:
    void messageReceived(const QStringList& arguments);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString folder_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    bool claimed_ = false;
    QString failure_;
};

} // namespace palvo
