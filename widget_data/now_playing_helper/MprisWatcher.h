#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace palvo::now_playing {

// What one MPRIS player shows, as the helper last read it.
struct PlayerState {
    QString busName; // well-known name, "org.mpris.MediaPlayer2.<name>"
    QString identifier; // the desktop entry, else the bus name's first part after the prefix
    QVariantMap metadata; // plain values (lists of texts for the xesam lists)
    QString playbackStatus;
    qint64 positionMicroseconds = 0;
    QString artUrl; // the artwork file last read
    QByteArray artwork; // its bytes
    quint64 activity = 0; // when it last changed, in the helper's order of changes
};

// The identifier a player goes by: its desktop entry, else its bus name's first part.
QString playerIdentifier(const QString& busName, const QString& desktopEntry);

// A metadata map as D-Bus delivered it, with nested arguments made plain values.
QVariantMap plainMetadata(const QVariant& value);

// The protocol line of a player (a JSON object, no line feed).
QByteArray payloadLine(const PlayerState& player);

// Whether a player has something to show: a title, an artist or artwork.
bool hasContent(const PlayerState& player);

// Watches every MPRIS player of a bus and writes a line per change; sends commands to them.
class MprisWatcher final : public QObject {
    Q_OBJECT

public:
    // The largest artwork file that is read and sent.
    static constexpr qint64 maximumArtworkBytes = 4 * 1024 * 1024;

    MprisWatcher(QDBusConnection bus, std::function<void(const QByteArray&)> writeLine);
    void start();
    // One command line: {"command": "...", "player": "...", "position": seconds}.
    void handleCommand(const QByteArray& line);

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);
    void seeked(const QDBusMessage& message);

private:
    void addPlayer(const QString& busName);
    void removePlayer(const QString& busName);
    void readPlayer(const QString& busName);
    void applyPlayerProperties(const QString& busName, const QVariantMap& properties);
    void readArtwork(PlayerState& player);
    void report(const PlayerState& player);
    PlayerState* playerByOwner(const QString& uniqueName);
    PlayerState* targetPlayer(const QString& identifier);

    QDBusConnection bus_;
    std::function<void(const QByteArray&)> writeLine_;
    QHash<QString, PlayerState> players_; // by well-known name
    QHash<QString, QString> owners_; // unique name -> well-known name
    QHash<QString, QByteArray> lastLines_; // what was last written for each player
    bool wroteNull_ = false;
    quint64 activity_ = 0;
};

} // namespace palvo::now_playing
