#pragma once

#include "foundation/Cancellable.h"
#include "platform/PlatformError.h"
#include "platform/ScreenCapture.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace palvo {

// A live picture of one window: while started, the window is captured at its full pixel
// size at most 30 times a second, one capture in flight at a time, and each picture is
// handed to `onFrame` on the main thread. Stopping is final and may be repeated; a
// picture already under way when it stops is dropped. Main thread only.
class LiveWindowPreviewSession : public std::enable_shared_from_this<LiveWindowPreviewSession> {
public:
    static constexpr double minimumFrameInterval = 1.0 / 30.0;

    LiveWindowPreviewSession(ShareableWindow window, int width, int height, std::function<void(std::optional<QImage>)> onFrame);
    ~LiveWindowPreviewSession();

    // Starts the frames; the error when the window cannot be streamed.
    std::optional<PlatformError> start();
    void stop();

    bool isStopped() const { return isStopped_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const ShareableWindow& window() const { return window_; }

private:
    void requestFrame();

    ShareableWindow window_;
    int width_;
    int height_;
    std::function<void(std::optional<QImage>)> onFrame_;
    bool isStopped_ = false;
    bool isStarted_ = false;
    bool frameInFlight_ = false;
    Cancellable ticker_;
};

} // namespace palvo
