/*
 * Keeps a table of the MPRIS players on a D-Bus connection and turns their changes into JSON lines
 * for a writer callback. The watcher subscribes first and then lists the names already present;
 * each player found is read asynchronously, and replies and signals end in report(), which drops
 * repeated lines and folds "nothing to show anywhere" into a single "null". Signals name their
 * sender by unique name while players_ is keyed by well-known name, so owners_ translates between
 * the two. A counter stamped on each change lets a command without a player reach the one that
 * changed last.
 */
#include "widget_data/now_playing_helper/MprisWatcher.h"

#include "foundation/OutsideFiles.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace palvo::now_playing {

namespace {

// The trailing dot belongs to the prefix, so that cutting prefix.size() characters off a bus name
// leaves the player's own part. The root interface has the same text without the dot.
const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Unwraps one D-Bus value by recursion until no D-Bus wrapper type is left. It and plainMetadata()
// call each other, so a map inside a variant inside a map is resolved too. Values of ordinary
// types come back unchanged.
QVariant plainValue(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plainValue(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    // Arrays become a list of texts, which suits fields such as xesam:artist. Elements that cannot
    // be converted to text are dropped, so the result may be shorter than the array. Reading an
    // element moves the argument forward, and that is what ends the loop.
    case QDBusArgument::ArrayType: {
        QStringList texts;
        argument.beginArray();
        while (!argument.atEnd()) {
            QVariant element = plainValue(argument.asVariant());
            if (element.canConvert<QString>())
                texts << element.toString();
        }
        argument.endArray();
        return texts;
    }
    case QDBusArgument::MapType:
        return plainMetadata(value);
    default:
        return argument.asVariant();
    }
}

// Reads a metadata field as one display text: a list is joined, so the artists "A" and "B" give
// "A, B". A missing key gives an empty string, which callers treat as "not there".
QString text(const QVariantMap& metadata, const char* key)
{
    const QVariant value = metadata.value(QLatin1String(key));
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// An error reply, a timeout included, gives an empty map. Callers can apply that without a special
// case, because absent keys leave a player's state untouched.
QVariantMap propertiesFromReply(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return plainMetadata(reply.arguments().first());
}

// Judges by the suffix alone, without looking at the bytes. Case does not matter, so "cover.PNG"
// is image/png; an unknown or absent suffix gives the generic binary type.
QString mimeTypeFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    return QStringLiteral("application/octet-stream");
}

} // namespace

QString playerIdentifier(const QString& busName, const QString& desktopEntry)
{
    if (!desktopEntry.isEmpty())
        return desktopEntry;
    // For "org.mpris.MediaPlayer2.vlc.instance1234" the cut leaves "vlc.instance1234" and the
    // result is "vlc". Two instances of one program therefore share an identifier, and
    // targetPlayer() has to choose between them.
    QString name = busName.startsWith(prefix) ? busName.mid(prefix.size()) : busName;
    // "vlc.instance1234": the player's name comes first.
    return name.section(QLatin1Char('.'), 0, 0);
}

// Accepts the three shapes a map can arrive in: wrapped in a variant, still marshalled as a
// QDBusArgument, or already a QVariantMap. Passing a map that is already plain does no harm, which
// matters because propertiesFromReply() has converted the nested metadata before
// applyPlayerProperties() passes it here again. Anything that is not a map gives an empty one.
QVariantMap plainMetadata(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plainMetadata(value.value<QDBusVariant>().variant());
    QVariantMap map;
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::MapType)
            return {};
        argument.beginMap();
        while (!argument.atEnd()) {
            QString key;
            QVariant element;
            // Key and value must be read between beginMapEntry() and endMapEntry(), in this order,
            // since the argument is a forward-only stream.
            argument.beginMapEntry();
            argument >> key >> element;
            argument.endMapEntry();
            map.insert(key, plainValue(element));
        }
        argument.endMap();
        return map;
    }
    const QVariantMap given = value.toMap();
    for (auto it = given.begin(); it != given.end(); ++it)
        map.insert(it.key(), plainValue(it.value()));
    return map;
}

bool hasContent(const PlayerState& player)
{
    return !text(player.metadata, "xesam:title").isEmpty() || !text(player.metadata, "xesam:artist").isEmpty() || !player.artwork.isEmpty();
}

// A player without content yields only its identifier, as in
// {"diff":false,"payload":{"bundleIdentifier":"vlc"},"type":"data"}, which tells the reader that
// this player has nothing to show. QJsonObject keeps its keys sorted, so equal states give equal
// bytes, and report() relies on that to recognise repeats.
QByteArray payloadLine(const PlayerState& player)
{
    QJsonObject payload { { QStringLiteral("bundleIdentifier"), player.identifier } };
    if (hasContent(player)) {
        payload.insert(QStringLiteral("title"), text(player.metadata, "xesam:title"));
        payload.insert(QStringLiteral("artist"), text(player.metadata, "xesam:artist"));
        payload.insert(QStringLiteral("album"), text(player.metadata, "xesam:album"));
        bool ok = false;
        const double length = player.metadata.value(QStringLiteral("mpris:length")).toDouble(&ok);
        // MPRIS counts in microseconds and the line in seconds: a length of 215000000 becomes 215.
        // A missing, unreadable, zero or negative length leaves the duration out instead of
        // sending 0.
        if (ok && std::isfinite(length) && length > 0)
            payload.insert(QStringLiteral("duration"), length / 1e6);
        // A negative position is raised to 0 before the conversion, so the reader never sees a
        // negative elapsed time.
        payload.insert(QStringLiteral("elapsedTime"), std::max<qint64>(0, player.positionMicroseconds) / 1e6);
        payload.insert(QStringLiteral("playing"), player.playbackStatus == QLatin1String("Playing"));
        if (!player.artwork.isEmpty()) {
            payload.insert(QStringLiteral("artworkData"), QString::fromLatin1(player.artwork.toBase64()));
            payload.insert(QStringLiteral("artworkMimeType"), mimeTypeFor(player.artUrl));
        }
        const QString artUrl = text(player.metadata, "mpris:artUrl");
        if (!artUrl.isEmpty())
            payload.insert(QStringLiteral("artworkURL"), artUrl);
    }
    const QJsonObject line { { QStringLiteral("type"), QStringLiteral("data") }, { QStringLiteral("diff"), false }, { QStringLiteral("payload"), payload } };
    return QJsonDocument(line).toJson(QJsonDocument::Compact);
}

MprisWatcher::MprisWatcher(QDBusConnection bus, std::function<void(const QByteArray&)> writeLine)
    : bus_(std::move(bus))
    , writeLine_(std::move(writeLine))
{
}

// Subscribes before listing the names, so that a player that appears between the two steps is not
// missed. One that shows up both ways is harmless, because addPlayer() reuses its entry.
void MprisWatcher::start()
{
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameOwnerChanged"), this, SLOT(nameOwnerChanged(QString, QString, QString)));
    // Every player's changes, told apart by their sender.
    bus_.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this, SLOT(propertiesChanged(QDBusMessage)));
    bus_.connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(seeked(QDBusMessage)));
    const QStringList names = bus_.interface() ? bus_.interface()->registeredServiceNames().value() : QStringList();
    bool any = false;
    for (const QString& name : names)
        if (name.startsWith(prefix)) {
            addPlayer(name);
            any = true;
        }
    // With no player there will be no reply to trigger report(), so the first "null" is written
    // here. Setting wroteNull_ keeps report() from repeating it.
    if (!any) {
        writeLine_("null");
        wroteNull_ = true;
    }
}

// An empty old owner means the name is new, an empty new owner that it is gone. When both are set
// the name passed to another process: the old state is removed first, then the player is read
// afresh under its new owner.
void MprisWatcher::nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    if (!name.startsWith(prefix))
        return;
    if (!oldOwner.isEmpty())
        removePlayer(name);
    if (!newOwner.isEmpty())
        addPlayer(name);
}

void MprisWatcher::addPlayer(const QString& busName)
{
    // The owner is asked for because signals carry the unique name, and without an entry in
    // owners_ they could not be matched. An empty answer means the name has already vanished
    // again, so no entry is made.
    const QString owner = bus_.interface() ? bus_.interface()->serviceOwner(busName).value() : QString();
    if (owner.isEmpty())
        return;
    PlayerState& player = players_[busName];
    player.busName = busName;
    // A provisional identifier from the bus name; readPlayer() replaces it once the desktop entry
    // is known.
    player.identifier = playerIdentifier(busName, {});
    owners_.insert(owner, busName);
    readPlayer(busName);
}

void MprisWatcher::removePlayer(const QString& busName)
{
    const auto found = players_.find(busName);
    if (found == players_.end())
        return;
    // A copy, because erasing destroys the entry while report() still needs the bus name and
    // identifier. The entry must be gone before report() runs, which looks through players_ to
    // decide whether anything still has content.
    PlayerState gone = *found;
    players_.erase(found);
    // owners_ is keyed by unique name, so the entries of this player have to be found by value.
    // The loop continues from the iterator that erase() returns, since the erased one is no longer
    // valid.
    for (auto it = owners_.begin(); it != owners_.end();)
        it = it.value() == busName ? owners_.erase(it) : std::next(it);
    gone.metadata.clear();
    gone.artwork.clear();
    report(gone);
    // Comes after report(), which may just have stored a line under this name. Without it the
    // table would keep lines of players that are gone.
    lastLines_.remove(busName);
}

// Runs two asynchronous reads in sequence, so that the first line written for the player already
// carries its final identifier. If the first read fails, the map is empty, the identifier falls
// back to the bus name, and the second read still goes ahead.
void MprisWatcher::readPlayer(const QString& busName)
{
    // The desktop entry first (it names the player), then the playing state.
    auto getAll = [this, busName](const QString& interface, std::function<void(const QVariantMap&)> then) {
        QDBusMessage call = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
        call << interface;
        // The watcher is a child of this object, which is also the context of the connection, so
        // no reply is handled after the MprisWatcher is destroyed. Otherwise the watcher deletes
        // itself once it has finished.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, then = std::move(then)] {
            watcher->deleteLater();
            then(propertiesFromReply(watcher->reply()));
        });
    };
    getAll(rootInterface, [this, busName, getAll](const QVariantMap& root) {
        // Looked up again by name, not captured as a pointer: the player may have left while the
        // call was under way, and changes to players_ can invalidate pointers into it.
        const auto found = players_.find(busName);
        if (found == players_.end())
            return;
        found->identifier = playerIdentifier(busName, root.value(QStringLiteral("DesktopEntry")).toString());
        getAll(playerInterface, [this, busName](const QVariantMap& properties) { applyPlayerProperties(busName, properties); });
    });
}

// Merges what was read into the stored state: only keys that are present overwrite anything, but
// Metadata is replaced as a whole, so fields of the previous track do not linger. The artwork is
// read after the metadata because its address comes from there, and before report() so that the
// line includes it.
void MprisWatcher::applyPlayerProperties(const QString& busName, const QVariantMap& properties)
{
    const auto found = players_.find(busName);
    if (found == players_.end())
        return;
    PlayerState& player = *found;
    if (properties.contains(QStringLiteral("Metadata")))
        player.metadata = plainMetadata(properties.value(QStringLiteral("Metadata")));
    if (properties.contains(QStringLiteral("PlaybackStatus")))
        player.playbackStatus = properties.value(QStringLiteral("PlaybackStatus")).toString();
    if (properties.contains(QStringLiteral("Position")))
        player.positionMicroseconds = properties.value(QStringLiteral("Position")).toLongLong();
    readArtwork(player);
    // The counter orders changes across all players, so a higher value means more recent;
    // targetPlayer() compares these values.
    player.activity = ++activity_;
    report(player);
}

void MprisWatcher::readArtwork(PlayerState& player)
{
    const QString artUrl = text(player.metadata, "mpris:artUrl");
    // Unchanged addresses are not read again, which spares a file read on each property change.
    // This also holds after a failed read: the address is stored below before reading, so the next
    // attempt comes when the address changes.
    if (artUrl == player.artUrl)
        return;
    player.artUrl = artUrl;
    // Cleared before the early return below, or a track with remote artwork would keep the picture
    // of the one before it.
    player.artwork.clear();
    // Only local files: the helper never downloads.
    const QUrl url(artUrl);
    if (!url.isLocalFile())
        return;
    // Any player may name any path: a pipe would hold the helper, a huge file its memory.
    player.artwork = outside_files::read(url.toLocalFile(), maximumArtworkBytes).value_or(QByteArray());
}

void MprisWatcher::propertiesChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // The first argument names the interface that changed and the second holds the new values.
    // Changes on other interfaces, the root one included, are ignored.
    if (arguments.size() < 2 || arguments.at(0).toString() != playerInterface)
        return;
    PlayerState* player = playerByOwner(message.service());
    if (!player)
        return;
    // The name is copied for the reply handler, since the player pointer may be invalid by the
    // time the reply arrives.
    const QString busName = player->busName;
    QVariantMap changed = plainMetadata(arguments.at(1));
    const QStringList invalidated = arguments.size() > 2 ? arguments.at(2).toStringList() : QStringList();
    // The position is never announced; it is read again with every change, as are
    // properties a player only marks as changed.
    QDBusMessage call = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    call << playerInterface;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, busName, changed] {
        watcher->deleteLater();
        // If the read fails this map is empty, and the values from the signal are applied alone;
        // the position then stays at the last known one.
        QVariantMap properties = propertiesFromReply(watcher->reply());
        // What the signal carried is newer than nothing, never older than the reply.
        for (auto it = changed.begin(); it != changed.end(); ++it)
            if (!properties.contains(it.key()))
                properties.insert(it.key(), it.value());
        applyPlayerProperties(busName, properties);
    });
    Q_UNUSED(invalidated);
}

void MprisWatcher::seeked(const QDBusMessage& message)
{
    PlayerState* player = playerByOwner(message.service());
    if (!player || message.arguments().isEmpty())
        return;
    // The signal brings the new position itself, in microseconds, so no further read is needed.
    player->positionMicroseconds = message.arguments().first().toLongLong();
    player->activity = ++activity_;
    report(*player);
}

// Goes from the sender's unique name, such as ":1.42", to the well-known name and on to the state.
// The pointer leads into players_ and must not be kept across an insertion or removal.
PlayerState* MprisWatcher::playerByOwner(const QString& uniqueName)
{
    const auto owner = owners_.constFind(uniqueName);
    if (owner == owners_.constEnd())
        return nullptr;
    const auto found = players_.find(*owner);
    return found == players_.end() ? nullptr : &*found;
}

// Picks the most recently changed player among those with this identifier, or among all of them
// when it is empty. The result is null when none matches.
PlayerState* MprisWatcher::targetPlayer(const QString& identifier)
{
    PlayerState* best = nullptr;
    for (PlayerState& player : players_) {
        if (!identifier.isEmpty() && player.identifier != identifier)
            continue;
        if (!best || best->activity < player.activity)
            best = &player;
    }
    return best;
}

// Looks at all players before writing, not just the one given. A player without content is
// reported by its own line only while another still has some; otherwise the single "null" stands
// for them all.
void MprisWatcher::report(const PlayerState& player)
{
    bool anyContent = false;
    for (const PlayerState& each : std::as_const(players_))
        anyContent = anyContent || hasContent(each);
    if (!anyContent) {
        // Nothing plays anywhere: one "null", not a line per player.
        if (!wroteNull_)
            writeLine_("null");
        wroteNull_ = true;
        // After "null" the reader has nothing left on show, so the remembered lines are dropped;
        // else a player that returns with the same state would be taken for a repeat and stay
        // silent.
        lastLines_.clear();
        return;
    }
    const QByteArray line = payloadLine(player);
    if (lastLines_.value(player.busName) == line)
        return;
    lastLines_.insert(player.busName, line);
    wroteNull_ = false;
    writeLine_(line);
}

// Invalid JSON gives an empty object and so an empty command name, which ends in the last branch
// without a call. The call's answer is not awaited: the effect shows up later through the player's
// own signals.
void MprisWatcher::handleCommand(const QByteArray& line)
{
    const QJsonObject command = QJsonDocument::fromJson(line).object();
    const QString name = command.value(QStringLiteral("command")).toString();
    PlayerState* player = targetPlayer(command.value(QStringLiteral("player")).toString());
    if (!player)
        return;
    QString method;
    QList<QVariant> arguments;
    if (name == QLatin1String("play"))
        method = QStringLiteral("Play");
    else if (name == QLatin1String("pause"))
        method = QStringLiteral("Pause");
    else if (name == QLatin1String("togglePlayPause"))
        method = QStringLiteral("PlayPause");
    else if (name == QLatin1String("nextTrack"))
        method = QStringLiteral("Next");
    else if (name == QLatin1String("previousTrack"))
        method = QStringLiteral("Previous");
    else if (name == QLatin1String("seek")) {
        const double seconds = command.value(QStringLiteral("position")).toDouble(-1);
        const QString track = player->metadata.value(QStringLiteral("mpris:trackid")).toString();
        // A missing position reads as -1 and is refused here. The upper bound keeps the product
        // below at 1e15 or less, well inside a qint64; converting a double outside that range
        // would be undefined.
        if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
            return;
        const qint64 target = static_cast<qint64>(seconds * 1e6);
        // SetPosition takes an absolute position but needs the track's id. Without one, Seek takes
        // an offset instead: for 42.5 seconds the target is 42500000, and from a stored position
        // of 40000000 the offset is 2500000.
        if (!track.isEmpty()) {
            method = QStringLiteral("SetPosition");
            arguments << QVariant::fromValue(QDBusObjectPath(track)) << target;
        } else {
            method = QStringLiteral("Seek");
            arguments << (target - player->positionMicroseconds);
        }
    } else {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(player->busName, objectPath, playerInterface, method);
    call.setArguments(arguments);
    bus_.asyncCall(call, 5000);
}

} // namespace palvo::now_playing
