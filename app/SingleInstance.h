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
// On the socket a message is a list of texts: a 32-bit length in network byte order,
// then the list as a QDataStream (Qt 6.4 format). The instance answers one byte once
// it took the message in. Messages above `maximumMessageBytes` are refused.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static constexpr quint32 maximumMessageBytes = 1 << 20;

    // `folder`: where the lock and the socket live.
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // <runtime folder of the session>/palvo
    static QString defaultFolder();
    QString lockPath() const;
    QString socketPath() const;

    // Takes the lock and starts listening; false when another instance holds it (or the
    // folder cannot be used, with the reason on the log).
    bool claim();
    bool isClaimed() const { return claimed_; }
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
};

} // namespace palvo
