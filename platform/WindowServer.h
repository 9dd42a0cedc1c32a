#pragma once

#include "foundation/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace palvo {

// Options of a window-list request.
enum WindowListOption : unsigned {
    windowListAll = 0,
    windowListOnScreenOnly = 1 << 0,
    windowListOnScreenAboveWindow = 1 << 1,
    windowListOnScreenBelowWindow = 1 << 2,
    windowListIncludingWindow = 1 << 3,
    windowListExcludeDesktopElements = 1 << 4,
};

// Options of a window image request.
enum WindowImageOption : unsigned {
    windowImageDefault = 0,
    windowImageBoundsIgnoreFraming = 1 << 0,
    windowImageShouldBeOpaque = 1 << 1,
    windowImageOnlyShadows = 1 << 2,
    windowImageBestResolution = 1 << 3,
    windowImageNominalResolution = 1 << 4,
};

// The bounds entry of a window description; a component may be missing.
struct WindowBoundsEntry {
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;
    bool operator==(const WindowBoundsEntry&) const = default;
};

// One entry of the window server's window list. Bounds are in the top-left global
// space (the space of the Accessibility interface). A value the server does not give
// (or gives with another type) is absent; window names are given only to processes
// allowed to record the screen.
struct WindowInfo {
    std::optional<std::int32_t> ownerPID;
    std::optional<QString> ownerName;
    std::optional<QString> name;
    std::optional<std::uint32_t> number;
    std::optional<WindowBoundsEntry> bounds;
    std::optional<int> layer;
    std::optional<bool> isOnScreen;
    std::optional<double> alpha;
    // Where a window manager places the windows (none elsewhere): the frame it draws
    // around the window, decorations included, in the same space as `bounds`, and the
    // states it holds the window in (maximized along both axes, full screen).
    std::optional<WindowBoundsEntry> decoratedBounds;
    bool maximizedByWindowManager = false;
    bool fullScreenByWindowManager = false;
    bool operator==(const WindowInfo&) const = default;
};

// The window server: the list of windows of all processes (front to back) and the
// image of one window.
class WindowServer {
public:
    virtual ~WindowServer() = default;
    // `relativeToWindow` names the window of the options that need one (0: none).
    virtual QList<WindowInfo> windowList(unsigned options, std::uint32_t relativeToWindow) const = 0;
    // The image of the windows the list options select; a null screen rect means the
    // windows' own bounds. A null image when nothing can be captured.
    virtual QImage windowImage(const Rect& screenBounds, unsigned listOptions, std::uint32_t windowID, unsigned imageOptions) const = 0;
};

// The 8-byte identifier by which the process manager and the window server's private
// calls address a process.
struct ProcessSerialNumber {
    std::uint32_t highLongOfPSN = 0;
    std::uint32_t lowLongOfPSN = 0;
    bool operator==(const ProcessSerialNumber&) const = default;
};

// The process manager: the serial number of a process identifier.
class ProcessManager {
public:
    virtual ~ProcessManager() = default;
    virtual std::optional<ProcessSerialNumber> processForPID(std::int32_t processIdentifier) const = 0;
};

} // namespace palvo
