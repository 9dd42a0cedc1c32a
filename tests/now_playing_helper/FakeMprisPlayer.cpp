/*
 * Puts a scripted media player on the session bus and keeps its state in step with the signals it
 * sends. The constructor attaches two adaptors, then registers the object and the name. The
 * setters store a value before announcing it, so a client that answers the signal by reading the
 * property gets the new value.
 */
#include "tests/now_playing_helper/FakeMprisPlayer.h"

namespace palvo::test {

namespace {
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
}

FakeMprisPlayer::FakeMprisPlayer(QString name, QString entry) : desktopEntry(std::move(entry)), name_(std::move(name))
{
    new FakeMprisRoot(this);
    new FakeMprisPlayerInterface(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes up before the name, so whoever sees the name appear can already read the
    // player. All instances use the same path, so a second one alive on this process's connection
    // fails to register.
    registered_ = bus.registerObject(path, this, QDBusConnection::ExportAdaptors) && bus.registerService(name_);
}

FakeMprisPlayer::~FakeMprisPlayer() { quit(); }

void FakeMprisPlayer::quit()
{
    if (!registered_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(name_);
    bus.unregisterObject(path);
    registered_ = false;
}

void FakeMprisPlayer::announce(const QVariantMap& changed)
{
    // Qt adaptors do not send this standard signal for their properties, so it is built by hand:
    // interface name, changed values, and an empty list of invalidated names.
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void FakeMprisPlayer::setMetadata(const QVariantMap& value)
{
    metadata = value;
    announce({ { QStringLiteral("Metadata"), value } });
}

void FakeMprisPlayer::setPlaybackStatus(const QString& status)
{
    playbackStatus = status;
    announce({ { QStringLiteral("PlaybackStatus"), status } });
}

void FakeMprisPlayerInterface::PlayPause()
{
    player_->calls << QStringLiteral("PlayPause");
    // Anything but "Playing" turns into "Playing", so a "Stopped" player would start too.
    player_->setPlaybackStatus(player_->playbackStatus == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing"));
}

void FakeMprisPlayerInterface::Play()
{
    player_->calls << QStringLiteral("Play");
    player_->setPlaybackStatus(QStringLiteral("Playing"));
}

void FakeMprisPlayerInterface::Pause()
{
    player_->calls << QStringLiteral("Pause");
    player_->setPlaybackStatus(QStringLiteral("Paused"));
}

} // namespace palvo::test
