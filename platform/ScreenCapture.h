#pragma once

#include "foundation/Geometry.h"
#include "platform/PlatformError.h"

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace palvo {

struct ShareableApplication {
    std::int32_t processIdentifier = 0;
    QString bundleIdentifier;
    QString applicationName;
    bool operator==(const ShareableApplication&) const = default;
};

// A window the screen-capture framework can capture. `frame` is in the top-left
// global space.
struct ShareableWindow {
    std::uint32_t windowID = 0;
    Rect frame;
    std::optional<QString> title;
    std::optional<ShareableApplication> owningApplication;
    int windowLayer = 0;
    bool isOnScreen = true;
    bool operator==(const ShareableWindow&) const = default;
};

struct ShareableContent {
    QList<ShareableWindow> windows;
    QList<ShareableApplication> applications;
};

// How a screenshot of one window is taken.
struct ScreenshotConfiguration {
    int width = 0;
    int height = 0;
    bool capturesAudio = false;
    bool capturesMicrophone = false;
    bool showsCursor = false;
    bool scalesToFit = true;
    bool ignoresShadowsSingleWindow = true;
    bool ignoresGlobalClipSingleWindow = true;
};

// The screen-capture framework. Completions may arrive on any thread.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    using ContentCompletion = std::function<void(std::optional<ShareableContent>, std::optional<PlatformError>)>;
    virtual void shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly, ContentCompletion completion) = 0;

    // A screenshot of one window, independent of the desktop around it.
    using ImageCompletion = std::function<void(QImage, std::optional<PlatformError>)>;
    virtual void captureImage(const ShareableWindow& window, const ScreenshotConfiguration& configuration, ImageCompletion completion) = 0;
};

} // namespace palvo
