#pragma once

#include "platform/ScreenAreaCapture.h"

#include <QImage>
#include <QRect>

#include <optional>

namespace palvo {

// Pictures the X server holds for the whole screen.

// The screen as the server shows it, read from the root window with what stands on it.
// Null without an X11 connection, and on servers whose pixels are not 24-bit colour in
// 32-bit words of this machine's byte order.
class X11ScreenAreaCapture final : public ScreenAreaCapture {
public:
    QImage capture(const QRect& area) override;
};

// The picture a tool that draws the desktop's background on a plain X desktop (feh,
// nitrogen, hsetroot, xwallpaper and others) leaves on the root window: the pixmap that
// _XROOTPMAP_ID (or else ESETROOT_PMAP_ID) names, cut to `area` (device pixels of the
// root window; all of it when empty). None without such a pixmap, or when it is gone.
std::optional<QImage> x11RootWindowPicture(const QRect& area = {});

} // namespace palvo
