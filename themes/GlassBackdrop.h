#pragma once

#include "foundation/Shared.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>

#include <optional>

class QWindow;

namespace palvo {

// A blur that keeps the edges opaque: the picture shrunk by four, box-blurred three
// times (about a Gaussian of `radius` pixels) and grown back to `size` (the picture's
// own when invalid). Radius 0 only scales.
QImage blurredPicture(const QImage& picture, double radius, QSize size = {});

// The average luminance of a picture (0 black to 1 white): the average colour, rendered
// into one 8-bit pixel, weighed by the channels' shares of brightness.
double averagePictureLuminance(const QImage& picture);

// What a window stands on where the window server does not blur behind it: the picture
// of the screen behind it, taken once as the window opens, blurred.
struct GlassBackdropPicture {
    QImage image; // blurred
    QRect area; // the screen area it shows, in the global coordinates of Qt's screens
    double luminance = 0;
};

// The glass's stand-in for the window server's blur. An overlay that opens on a desktop
// whose window server blurs nothing takes a picture of the screen behind its window
// before the window shows (or it would picture itself) and its glass draws that picture,
// blurred, under its tint; so a surface never shows the sharp edges of the windows
// behind it. The pictures live while their windows are shown. Without a way to picture
// the screen (the demo, the tests' offscreen screens) nothing is taken. Main thread only.
class GlassBackdrops final : public QObject {
    Q_OBJECT
    PALVO_SHARED_INSTANCE(GlassBackdrops)

public:
    ~GlassBackdrops() override;

    // Whether the window server blurs behind the windows that ask for it.
    static bool windowServerBlurs();

    // Takes the picture of `area` for `window`, blurred by `radius` pixels; returns whether
    // there is one. A window's earlier picture is replaced, or forgotten when none can be
    // taken.
    bool capture(QWindow& window, const QRect& area, int radius);
    void forget(QWindow& window);
    std::optional<GlassBackdropPicture> picture(const QWindow* window) const;

signals:
    // The window's picture came, changed or went.
    void changed(QWindow* window);

private:
    GlassBackdrops() = default;

    QHash<const QWindow*, GlassBackdropPicture> pictures_;
    QSet<const QWindow*> watched_;
};

} // namespace palvo
