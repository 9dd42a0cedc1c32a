#pragma once

#include "platform/DesktopPictures.h"

namespace palvo {

// The desktop picture of a GNOME-style desktop: the "org.gnome.desktop.background"
// settings ("picture-uri", or "picture-uri-dark" under a dark colour scheme), one
// picture for every screen. None when the settings schema is not installed, the
// picture is not a local file or the file does not exist.
class GnomeDesktopPictures final : public DesktopPictures {
public:
    std::optional<QUrl> desktopImageURL(const QString& screenName) const override;

    // The picture a "picture-uri" value names: a local file that exists, else none.
    static std::optional<QUrl> pictureFromURI(const QString& uri);
};

} // namespace palvo
