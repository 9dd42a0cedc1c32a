/*
 * Wraps the installed window server and screen capture so that a test can count picture requests
 * and withhold, replace, fail or delay their results; what the test does not control goes on to
 * the wrapped service. Tests steer the wrappers through their public fields. Constructing
 * PreviewPlatformFakes puts both in place, so the simulated platform must be installed before it,
 * and code under test must look the services up after it.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowServer.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>

namespace palvo::test {

// The simulated window server with pictures under the test's control: the window list
// is the desktop's, a window's picture is the desktop's unless the test withholds it.
class ControlledWindowServer final : public WindowServer {
public:
    explicit ControlledWindowServer(std::shared_ptr<WindowServer> inner) : inner_(std::move(inner)) {}
    QList<WindowInfo> windowList(unsigned options, std::uint32_t relativeToWindow) const override { return inner_->windowList(options, relativeToWindow); }
    // Withheld requests are counted too. Withholding wins over a replacement, and a replacement is
    // returned whatever window, bounds or options were asked for.
    QImage windowImage(const Rect& bounds, unsigned listOptions, std::uint32_t windowID, unsigned imageOptions) const override
    {
        ++requests;
        if (withholdsImages)
            return {};
        if (!replacement.isNull())
            return replacement;
        return inner_->windowImage(bounds, listOptions, windowID, imageOptions);
    }
    bool withholdsImages = false;
    QImage replacement;
    // Mutable because windowImage() is const and still has to count.
    mutable int requests = 0;

private:
    std::shared_ptr<WindowServer> inner_;
};

// The simulated screen capture, with screenshots the test can fail, hold and release.
class ControlledScreenCapture final : public ScreenCapture {
public:
    explicit ControlledScreenCapture(std::shared_ptr<ScreenCapture> inner) : inner_(std::move(inner)) {}
    void shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly, ContentCompletion completion) override
    {
        ++contentRequests;
        inner_->shareableContent(excludingDesktopWindows, onScreenWindowsOnly, std::move(completion));
    }
    void captureImage(const ShareableWindow& window, const ScreenshotConfiguration& configuration, ImageCompletion completion) override
    {
        // The count and the configuration are recorded before the outcome is chosen, so they cover
        // failed and held requests as well.
        ++captureRequests;
        lastConfiguration = configuration;
        // Checked before holds, so a failing window is answered at once, inside this call, even
        // while other screenshots are being held.
        if (failing.contains(window.windowID)) {
            completion({}, PlatformError { QStringLiteral("test"), -1, QStringLiteral("The window could not be captured.") });
            return;
        }
        if (holds) {
            held.append({ window, configuration, std::move(completion) });
            return;
        }
        inner_->captureImage(window, configuration, std::move(completion));
    }
    // Answers a held screenshot with a picture of one colour.
    void release(qsizetype index, QColor colour)
    {
        // Works on a copy because the completion may request another screenshot and so grow the
        // list. The entry stays in held: indexes do not shift, and releasing the same one again
        // calls its completion again.
        auto entry = held.at(index);
        // A zero width or height is raised to 1, since a QImage without area is null and cannot be
        // filled.
        QImage image(std::max(1, entry.configuration.width), std::max(1, entry.configuration.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        entry.completion(image, std::nullopt);
    }

    struct Held {
        ShareableWindow window;
        ScreenshotConfiguration configuration;
        ImageCompletion completion;
    };
    QSet<std::uint32_t> failing;
    // Affects later requests only; switching it off does not answer those already held.
    bool holds = false;
    QList<Held> held;
    int contentRequests = 0;
    int captureRequests = 0;
    ScreenshotConfiguration lastConfiguration;

private:
    std::shared_ptr<ScreenCapture> inner_;
};

// Puts the two controlled fakes in front of the installed simulated ones.
struct PreviewPlatformFakes {
    std::shared_ptr<ControlledWindowServer> windowServer;
    std::shared_ptr<ControlledScreenCapture> capture;
    PreviewPlatformFakes()
        : windowServer(std::make_shared<ControlledWindowServer>(Platform::find<WindowServer>()))
        , capture(std::make_shared<ControlledScreenCapture>(Platform::find<ScreenCapture>()))
    {
        // Both wrappers have already looked up their inner services in the initializer list.
        // Installing before the lookup would make a wrapper find itself and forward to itself
        // without end.
        Platform::install<WindowServer>(windowServer);
        Platform::install<ScreenCapture>(capture);
    }
};

} // namespace palvo::test
