/*
 * Declares a player object that holds the state and two adaptors that expose it on D-Bus, one for
 * each MPRIS interface. The adaptors keep no state of their own: their getters read from the
 * player, and the slots add to its call list. Tests can set the public fields directly before a
 * client connects, or use the setters when a client must hear of the change.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace palvo::test {

// A media player on the session bus with the MPRIS interfaces, a few lines of Qt D-Bus:
// it keeps what it plays, announces changes and records the calls it gets.
class FakeMprisPlayer : public QObject {
    Q_OBJECT

public:
    explicit FakeMprisPlayer(QString name, QString desktopEntry);
    ~FakeMprisPlayer() override;

    bool isRegistered() const { return registered_; }
    // Leaves the bus ahead of destruction; a repeated call, as from the destructor, does nothing.
    void quit();

    void setMetadata(const QVariantMap& metadata);
    void setPlaybackStatus(const QString& status);

    QString desktopEntry;
    QVariantMap metadata;
    QString playbackStatus = QStringLiteral("Paused");
    // Microseconds, as MPRIS counts; no method here advances or announces it.
    qlonglong position = 0;
    QStringList calls;

    void announce(const QVariantMap& changed);

private:
    QString name_;
    bool registered_ = false;
};

class FakeMprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)

public:
    // The player becomes the parent and so owns the adaptor, which is why its constructor need not
    // keep the pointer.
    explicit FakeMprisRoot(FakeMprisPlayer* player) : QDBusAbstractAdaptor(player), player_(player) {}
    QString identity() const { return QStringLiteral("Fake Player"); }
    QString desktopEntry() const { return player_->desktopEntry; }

private:
    FakeMprisPlayer* player_;
};

class FakeMprisPlayerInterface : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)

public:
    explicit FakeMprisPlayerInterface(FakeMprisPlayer* player) : QDBusAbstractAdaptor(player), player_(player) {}
    QString playbackStatus() const { return player_->playbackStatus; }
    QVariantMap metadata() const { return player_->metadata; }
    qlonglong position() const { return player_->position; }

public slots:
    // The slot names are the D-Bus method names, so they keep the capitals of MPRIS.
    void PlayPause();
    void Play();
    void Pause();
    void Next() { player_->calls << QStringLiteral("Next"); }
    void Previous() { player_->calls << QStringLiteral("Previous"); }
    void Seek(qlonglong offset) { player_->calls << QStringLiteral("Seek %1").arg(offset); }
    // Recorded without moving the stored position: track "/track/1" and 12500000 give "SetPosition
    // /track/1 12500000".
    void SetPosition(const QDBusObjectPath& track, qlonglong position)
    {
        player_->calls << QStringLiteral("SetPosition %1 %2").arg(track.path()).arg(position);
    }

private:
    FakeMprisPlayer* player_;
};

} // namespace palvo::test
