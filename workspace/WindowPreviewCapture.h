#pragma once

#include "foundation/Geometry.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "workspace/AppWindow.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <optional>

namespace palvo {

// The arithmetic of window pictures: whether a window-server picture may stand for a
// window, how big previews and screenshots are, and which shareable window is the
// Accessibility window. Pure functions, safe on any thread.
namespace WindowPreviewCapture {

// Kept previews fit into these, in pixels.
inline constexpr QSize appWindowPreviewLimit { 480, 300 };
inline constexpr QSize minimizedWindowPreviewLimit { 320, 200 };
// Screenshots are requested at no more than this size...
inline constexpr QSize screenshotRequestLimit { 640, 400 };
// ...and at this size when the shareable window's frame has no area.
inline constexpr QSize screenshotFallbackSize { 320, 200 };

// True when the picture's proportions are within a factor of three of the frame's
// (both bounds strict), or when either has no area to compare.
bool imageFitsWindowAspect(QSize imagePixels, const std::optional<Rect>& frame);

// The size of `source` fitted into `limit`, never enlarged, each side floored and at
// least 1. Empty (0 x 0) for a source without pixels.
QSize fittedSize(QSize source, QSize limit);

// `image` scaled to fit into `limit` (smooth scaling); a null image when it has no pixels.
// A picture without transparency comes back in a format without alpha (same colours).
QImage scaledPreviewImage(const QImage& image, QSize limit);

// The screenshot size asked for a shareable window of the given frame (points).
QSize screenshotRequestSize(const Rect& shareableFrame);

// The pixel size of a full-resolution capture of a shareable window: its frame times
// the scale, each side rounded up and at least 1; 1 x 1 for a frame without area.
QSize fullResolutionPixelSize(const Rect& shareableFrame, double scale);

// The backing scale of the screen that shows most of the window frame (first screen on
// ties and when none overlaps); with no frame or no screens, the main screen's scale, or
// 2 without one.
double backingScaleFactor(const std::optional<Rect>& windowFrame, const QList<Screen>& screens);

// The shareable window that shows `window`: the one with its window-server number, else
// among its application's windows (same process or bundle) those of about its size
// (within 20 % each way; all of them when none is), matched by trimmed title; when
// several match, the one at `position` (the window's index among its application's
// windows).
std::optional<ShareableWindow> shareableWindow(const AppWindow& window, const QList<ShareableWindow>& windows, int position);

} // namespace WindowPreviewCapture

} // namespace palvo
