/*
 * Takes repeated pictures of one window and hands the usable ones to a callback on the main
 * thread. Starting sets a repeating timer and asks for a first frame at once; stopping is final.
 * The timer and the capture hold the session weakly, so it must be owned by a shared pointer and
 * may go away between a request and its answer.
 */
#include "workspace/LiveWindowPreviewSession.h"

#include "foundation/RunLoop.h"
#include "platform/Platform.h"

namespace palvo {

// Sizes below 1 are raised to 1.
LiveWindowPreviewSession::LiveWindowPreviewSession(ShareableWindow window, int width, int height, std::function<void(std::optional<QImage>)> onFrame)
    : window_(std::move(window))
    , width_(std::max(width, 1))
    , height_(std::max(height, 1))
    , onFrame_(std::move(onFrame))
{
}

LiveWindowPreviewSession::~LiveWindowPreviewSession() = default;

std::optional<PlatformError> LiveWindowPreviewSession::start()
{
    if (isStopped_)
        return PlatformError { QStringLiteral("Palvo.WindowPreview"), -3, QStringLiteral("The preview was stopped.") };
    // A second start succeeds without setting a second timer.
    if (isStarted_)
        return std::nullopt;
    if (!Platform::find<ScreenCapture>())
        return PlatformError { QStringLiteral("Palvo.WindowPreview"), -4, QStringLiteral("Screen capture is not available.") };
    isStarted_ = true;
    ticker_ = RunLoop::main().scheduleRepeating(minimumFrameInterval, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->requestFrame();
    });
    requestFrame();
    return std::nullopt;
}

void LiveWindowPreviewSession::stop()
{
    if (isStopped_)
        return;
    isStopped_ = true;
    ticker_.cancel();
}

void LiveWindowPreviewSession::requestFrame()
{
    // Like a stream's queue: a slow capture skips ticks rather than piling requests up.
    if (isStopped_ || frameInFlight_)
        return;
    auto capture = Platform::find<ScreenCapture>();
    if (!capture)
        return;
    frameInFlight_ = true;
    ScreenshotConfiguration configuration;
    configuration.width = width_;
    configuration.height = height_;
    configuration.scalesToFit = false;
    capture->captureImage(window_, configuration, [weak = weak_from_this()](QImage image, std::optional<PlatformError>) {
        postToMain([weak, image] {
            auto self = weak.lock();
            if (!self)
                return;
            // Cleared before the checks below, so an empty picture does not block the next tick.
            self->frameInFlight_ = false;
            // A picture that arrives after the stop is dropped.
            if (self->isStopped_ || image.isNull())
                return;
            self->onFrame_(image);
        });
    });
}

} // namespace palvo
