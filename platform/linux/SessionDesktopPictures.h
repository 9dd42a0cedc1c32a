#pragma once

#include "platform/DesktopPictures.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace palvo {

// Where the desktops keep the picture they draw, as the session shows them.
class DesktopPictureSources {
public:
    virtual ~DesktopPictureSources() = default;
    // The session's desktops, as XDG_CURRENT_DESKTOP names them ("GNOME", "ubuntu:GNOME").
    virtual QString currentDesktop() const = 0;
    // A setting of an installed GSettings schema (a string, a Boolean or a number); none
    // when the schema or the key is not installed.
    virtual std::optional<QVariant> setting(const QString& schema, const QString& key) const = 0;
    // The properties of an xfconf channel below `base`, by their full names; empty when
    // xfconf does not answer.
    virtual QVariantMap xfconfProperties(const QString& channel, const QString& base) const = 0;
    // The root window's picture on the screen of that name (the part of the pixmap that
    // lies on it); none when no tool has left one.
    virtual std::optional<QImage> rootWindowPicture(const QString& screenName) const = 0;
};

// The desktop picture of the desktop that is running: GNOME's (and the desktops that keep
// GNOME's settings), Cinnamon's and MATE's in their GSettings, Xfce's in xfconf; else, and
// on any other desktop, the picture a tool set on the root window (feh, nitrogen and
// others), which has no file of its own: it is saved in `cacheFolder` under a name of
// its content, so that it is read, measured and cached like any picture file, and a
// new picture gets a new name. Only local files that exist count. Main thread only.
class SessionDesktopPictures final : public DesktopPictures {
public:
    enum class Desktop { gnome, cinnamon, mate, xfce, other };

    SessionDesktopPictures(std::shared_ptr<DesktopPictureSources> sources, QString cacheFolder);

    std::optional<QUrl> desktopImageURL(const QString& screenName) const override;

    // The desktop whose settings hold the picture, from XDG_CURRENT_DESKTOP's list (the
    // first that keeps one).
    static Desktop desktopOf(const QString& currentDesktop);
    // The picture a "picture-uri" value names: a local file that exists, else none.
    static std::optional<QUrl> pictureFromURI(const QString& uri);
    // The same for a plain path.
    static std::optional<QUrl> pictureFromPath(const QString& path);
    // The file the root window's picture is saved in, written when it is not there yet
    // (and the older ones removed); none when it cannot be written.
    std::optional<QUrl> savedRootWindowPicture(const QImage& picture) const;

private:
    std::optional<QUrl> gnomeStylePicture(const QString& schema, bool followsColorScheme) const;
    std::optional<QUrl> matePicture() const;
    std::optional<QUrl> xfcePicture(const QString& screenName) const;

    std::shared_ptr<DesktopPictureSources> sources_;
    QString cacheFolder_;
};

// The sources of this session: the installed GSettings schemas with the session's
// settings backend, xfconf over the session bus, the root window of Qt's X11 connection.
class SessionDesktopPictureSources final : public DesktopPictureSources {
public:
    QString currentDesktop() const override;
    std::optional<QVariant> setting(const QString& schema, const QString& key) const override;
    QVariantMap xfconfProperties(const QString& channel, const QString& base) const override;
    std::optional<QImage> rootWindowPicture(const QString& screenName) const override;
};

} // namespace palvo
