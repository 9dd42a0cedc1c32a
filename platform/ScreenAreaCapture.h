#pragma once

#include <QImage>
#include <QRect>

namespace palvo {

// What the screen shows in an area, as one picture taken at once: what a surface that
// the window server does not blur stands on, taken before the surface shows (or it
// would picture itself). Main thread only.
class ScreenAreaCapture {
public:
    virtual ~ScreenAreaCapture() = default;
    // `area` in the global coordinates of Qt's screens; the picture has the area's device
    // pixels. A null image when the screen cannot be read.
    virtual QImage capture(const QRect& area) = 0;
};

} // namespace palvo
