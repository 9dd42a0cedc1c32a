/*
 * Looks for the desktop's picture in two stages. The session's desktop decides which settings are
 * asked of `sources_`, and each of those lookups ends in a check that the named local file exists.
 * When that gives nothing, the root window's pixmap is fetched and stored as a PNG in the cache
 * folder, so that callers get a file address either way. No lookup result is remembered in the
 * object; the name of the stored file alone tells whether a root picture has been saved before.
 */
#include "platform/linux/SessionDesktopPictures.h"

#include "foundation/Log.h"
#include "platform/linux/GSettingsValues.h"
#include "platform/linux/X11Pictures.h"

#include <QCryptographicHash>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>

#include <cmath>

namespace palvo {

namespace {

const Logger& logger()
{
    static const Logger instance(QStringLiteral("SessionDesktopPictures"));
    return instance;
}

// Marks the files this code owns in the cache folder: the clean-up after a save matches on it, so
// files of other names are left alone.
const QString kRootPicturePrefix = QStringLiteral("root-window-");

// An absent setting and an empty one read alike here, so a schema that is not installed passes the
// "none" tests and ends as an empty address, which gives no picture.
QString stringOf(const std::optional<QVariant>& value) { return value ? value->toString() : QString(); }

} // namespace

SessionDesktopPictures::SessionDesktopPictures(std::shared_ptr<DesktopPictureSources> sources, QString cacheFolder)
    : sources_(std::move(sources))
    , cacheFolder_(std::move(cacheFolder))
{
}

SessionDesktopPictures::Desktop SessionDesktopPictures::desktopOf(const QString& currentDesktop)
{
    // Names that match no case are skipped, not taken as the answer: "ubuntu:GNOME" passes over
    // "ubuntu" and returns gnome for the second entry.
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString desktop = name.trimmed().toLower();
        if (desktop == QLatin1String("x-cinnamon") || desktop == QLatin1String("cinnamon"))
            return Desktop::cinnamon;
        if (desktop == QLatin1String("mate"))
            return Desktop::mate;
        if (desktop == QLatin1String("xfce"))
            return Desktop::xfce;
        // GNOME and the desktops that draw GNOME's background setting.
        if (desktop.startsWith(QLatin1String("gnome")) || desktop == QLatin1String("unity") || desktop == QLatin1String("budgie")
            || desktop == QLatin1String("pantheon"))
            return Desktop::gnome;
    }
    return Desktop::other;
}

std::optional<QUrl> SessionDesktopPictures::pictureFromURI(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return std::nullopt;
    return pictureFromPath(url.toLocalFile());
}

std::optional<QUrl> SessionDesktopPictures::pictureFromPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // A relative path would be resolved against this process's working folder, which has nothing
    // to do with the desktop's, so it is refused before the file is looked up. Folders are refused
    // too.
    const QFileInfo file(path);
    if (!file.isAbsolute() || !file.isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

std::optional<QUrl> SessionDesktopPictures::desktopImageURL(const QString& screenName) const
{
    if (!sources_)
        return std::nullopt;
    std::optional<QUrl> picture;
    switch (desktopOf(sources_->currentDesktop())) {
    case Desktop::gnome:
        picture = gnomeStylePicture(QStringLiteral("org.gnome.desktop.background"), true);
        break;
    case Desktop::cinnamon:
        picture = gnomeStylePicture(QStringLiteral("org.cinnamon.desktop.background"), false);
        break;
    case Desktop::mate:
        picture = matePicture();
        break;
    case Desktop::xfce:
        picture = xfcePicture(screenName);
        break;
    case Desktop::other:
        break;
    }
    // Every way a settings lookup can end empty leads on to the root window: a missing schema, a
    // style of "none", or a file that is gone.
    if (picture)
        return picture;
    // A desktop that draws no picture of its own leaves it to a tool that sets the root
    // window's pixmap.
    if (const std::optional<QImage> root = sources_->rootWindowPicture(screenName))
        return savedRootWindowPicture(*root);
    return std::nullopt;
}

std::optional<QUrl> SessionDesktopPictures::gnomeStylePicture(const QString& schema, bool followsColorScheme) const
{
    // "none" shows no picture, only the colours.
    if (stringOf(sources_->setting(schema, QStringLiteral("picture-options"))) == QLatin1String("none"))
        return std::nullopt;
    QString uri = stringOf(sources_->setting(schema, QStringLiteral("picture-uri")));
    // Only a schema with a dark variant asks for the colour scheme. An empty dark address keeps
    // the light one; one that is set replaces it before the file is checked.
    if (followsColorScheme
        && stringOf(sources_->setting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"))) == QLatin1String("prefer-dark")) {
        const QString dark = stringOf(sources_->setting(schema, QStringLiteral("picture-uri-dark")));
        if (!dark.isEmpty())
            uri = dark;
    }
    return pictureFromURI(uri);
}

std::optional<QUrl> SessionDesktopPictures::matePicture() const
{
    const QString schema = QStringLiteral("org.mate.background");
    // A missing "draw-background" counts as drawn; only an explicit false rules the picture out.
    const std::optional<QVariant> draws = sources_->setting(schema, QStringLiteral("draw-background"));
    if ((draws && !draws->toBool()) || stringOf(sources_->setting(schema, QStringLiteral("picture-options"))) == QLatin1String("none"))
        return std::nullopt;
    // This key holds a plain path, not an address, so it skips the URI step.
    return pictureFromPath(stringOf(sources_->setting(schema, QStringLiteral("picture-filename"))));
}

std::optional<QUrl> SessionDesktopPictures::xfcePicture(const QString& screenName) const
{
    // /backdrop/screen0/monitor<output>/workspace<n>/last-image, with its image-style
    // (0: no picture); older versions kept /backdrop/screen0/monitor<n>/image-path.
    const QVariantMap properties = sources_->xfconfProperties(QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop"));
    if (properties.isEmpty())
        return std::nullopt;
    // With the mode property absent, one workspace serves all. Its number is used then, so a
    // stored 2 gives "workspace2"; with a picture per workspace, workspace 0 stands for them all.
    const bool single = properties.value(QStringLiteral("/backdrop/single-workspace-mode"), true).toBool();
    const int workspace = single ? properties.value(QStringLiteral("/backdrop/single-workspace-number"), 0).toInt() : 0;
    const QString workspaceName = QStringLiteral("workspace%1").arg(workspace);
    auto pictureAt = [&](const QString& base) -> std::optional<QUrl> {
        // A missing style does not hide the picture; only a stored 0 does.
        const QVariant style = properties.value(base + QStringLiteral("/image-style"));
        if (style.isValid() && style.toInt() == 0)
            return std::nullopt;
        return pictureFromPath(properties.value(base + QStringLiteral("/last-image")).toString());
    };
    // This screen's own, then the first screen's that has one (names in order).
    if (!screenName.isEmpty())
        if (auto picture = pictureAt(QStringLiteral("/backdrop/screen0/monitor%1/%2").arg(screenName, workspaceName)))
            return picture;
    // The map is sorted by key, so the same screen wins on each call. The matched name is cut back
    // to its base, ".../monitorDP-1/workspace0/last-image" to ".../monitorDP-1/workspace0", so
    // that `pictureAt` also applies that monitor's own style.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const QString& name = it.key();
        if (name.endsWith(QStringLiteral("/") + workspaceName + QStringLiteral("/last-image")))
            if (auto picture = pictureAt(name.chopped(int(QStringLiteral("/last-image").size()))))
                return picture;
    }
    // Reached only when no "last-image" gave an existing file, so the old layout never overrides
    // the newer one.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        if (it.key().endsWith(QStringLiteral("/image-path")))
            if (auto picture = pictureFromPath(it.value().toString()))
                return picture;
    return std::nullopt;
}

std::optional<QUrl> SessionDesktopPictures::savedRootWindowPicture(const QImage& picture) const
{
    if (picture.isNull() || cacheFolder_.isEmpty())
        return std::nullopt;
    // One fixed format makes the hash depend on the pixels and not on how the image was stored. At
    // four bytes a pixel the rows also have no padding, whose bytes could differ between equal
    // pictures.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The size goes in first because pixels alone are ambiguous: a plain 100x50 picture has the
    // same bytes as a plain 50x100 one.
    hash.addData(QStringLiteral("%1x%2:").arg(pixels.width()).arg(pixels.height()).toLatin1());
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes()));
    const QString name = kRootPicturePrefix + QString::fromLatin1(hash.result().toHex().left(16)) + QStringLiteral(".png");
    QDir folder(cacheFolder_);
    const QString path = folder.filePath(name);
    // The name stands for the content, so an existing file is returned without encoding the
    // picture again.
    if (!QFileInfo::exists(path)) {
        if (!folder.mkpath(QStringLiteral("."))) {
            logger().error(QStringLiteral("Could not make the folder for the desktop picture: %1").arg(cacheFolder_));
            return std::nullopt;
        }
        // The data goes to a temporary file that takes the final name at `commit`. A failed save
        // therefore leaves nothing under `path` that the existence test above would accept next
        // time.
        QSaveFile file(path);
        // Light compression: the picture is written once per change of the desktop's.
        if (!file.open(QIODevice::WriteOnly) || !pixels.save(&file, "PNG", 80) || !file.commit()) {
            logger().error(QStringLiteral("Could not save the desktop picture: %1").arg(path));
            return std::nullopt;
        }
        // Runs only after the new file is in place, so a failed save keeps the previous picture.
        // An address returned for an earlier picture stops working here.
        for (const QString& older : folder.entryList({ kRootPicturePrefix + QStringLiteral("*.png") }, QDir::Files))
            if (older != name)
                folder.remove(older);
    }
    return QUrl::fromLocalFile(path);
}

// ---- This session's sources ----

QString SessionDesktopPictureSources::currentDesktop() const { return qEnvironmentVariable("XDG_CURRENT_DESKTOP"); }

std::optional<QVariant> SessionDesktopPictureSources::setting(const QString& schema, const QString& key) const
{
    // Made once: the schemas and the backend are the session's for its whole life.
    static const GSettingsValues values;
    return values.value(schema, key);
}

QVariantMap SessionDesktopPictureSources::xfconfProperties(const QString& channel, const QString& base) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the empty map makes `xfcePicture` give up, and the root window is
    // tried instead.
    if (!bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
        QStringLiteral("org.xfce.Xfconf"), QStringLiteral("GetAllProperties"));
    call << channel << base;
    // Asked as the launchpad opens: a settings daemon that does not answer at once is
    // not waited for long.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant first = reply.arguments().constFirst();
    // A map inside a D-Bus reply usually arrives still packed as a QDBusArgument and must be
    // unpacked by type; `toMap` covers one that is already a plain map.
    if (first.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(first.value<QDBusArgument>());
    return first.toMap();
}

std::optional<QImage> SessionDesktopPictureSources::rootWindowPicture(const QString& screenName) const
{
    // Stays a null rectangle when no screen has that name, and is passed on as such.
    QRect area;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == screenName) {
            const QRect g = screen->geometry();
            // Qt gives the screen's size in device-independent pixels, while the pixmap is
            // measured in physical ones: 1280 x 720 at a ratio of 1.5 is 1920 x 1080. Sizes round
            // up, so a fractional last column or row is kept.
            const qreal ratio = screen->devicePixelRatio();
            area = QRect(int(std::floor(g.x() * ratio)), int(std::floor(g.y() * ratio)), int(std::ceil(g.width() * ratio)),
                int(std::ceil(g.height() * ratio)));
        }
    return x11RootWindowPicture(area);
}

} // namespace palvo
