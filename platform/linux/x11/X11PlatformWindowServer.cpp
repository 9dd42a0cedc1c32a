// The window server and process manager over the user's X11 session, and the capture
// of windows' pictures.

#include "platform/linux/x11/X11Desktop.h"

#include "platform/linux/x11/X11PlatformAdapters.h"

#include "foundation/RunLoop.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowServer.h"

#include <QSysInfo>

#include <cstdlib>

namespace palvo {

// --- Window server, process manager, screen capture -----------------------------------------

namespace {

// Answers window queries from the state an X11Desktop holds and reads window pictures directly
// from the X server. The window server and the screen capture classes each keep only a shared
// pointer to that desktop and cache nothing, so a call reports what the desktop knows at that
// moment. Both walk the stacking list backwards to get front-to-back order, and both rely on
// layerOf for the layer and grabWindow for the pixels. Lists and window images are returned
// directly, while the capture class hands its results to postToMain.
constexpr int kDockLayer = 20;
constexpr int kFloatingLayer = 3;
constexpr int kDesktopLayer = -2147483623;

// The kind is tested before the above flag, so a dock marked above still gets 20. Among other
// windows the flag decides between 3 and 0, and a desktop window sorts below them all.
int layerOf(const X11Window& w)
{
    switch (w.kind) {
    case X11Window::Kind::dock:
        return kDockLayer;
    case X11Window::Kind::desktop:
        return kDesktopLayer;
    default:
        return w.above ? kFloatingLayer : 0;
    }
}

// The window's own pixels, read from the window itself (GetImage on the window, not on
// the root): under a compositor a redirected window gives its whole content even where
// other windows cover it. An unmapped (minimized) window cannot be read and gives a null
// image, as do visuals other than 24 or 32 bits in 32-bit pixels of this byte order.
QImage grabWindow(xcb_connection_t* connection, xcb_window_t id)
{
    if (!connection)
        return {};
    // Size and depth come from the server because GetImage refuses a rectangle that reaches
    // outside the window. A window that is already gone gives no reply here, and so a null image.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return {};
    const int width = geometry->width;
    const int height = geometry->height;
    const int depth = geometry->depth;
    std::free(geometry);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool littleEndianHost = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    // QImage reads each pixel as a 32-bit word in host order. With the other byte order 0x00RRGGBB
    // would be read as 0xBBGGRR00, so a mismatch ends in a null image instead of wrong colours.
    const bool serverMatches = setup && (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == littleEndianHost;
    if (width <= 0 || height <= 0 || (depth != 24 && depth != 32) || !serverMatches)
        return {};
    xcb_generic_error_t* error = nullptr;
    // The window can be unmapped or shrink after its geometry was read. The server then answers
    // with an error and no reply, so the reply has to be tested again.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u), &error);
    std::free(error);
    if (!reply)
        return {};
    QImage image;
    const int length = xcb_get_image_data_length(reply);
    // This holds only if pixels take four bytes each: a 100 by 50 window needs 20000 bytes,
    // whereas packed three-byte pixels would give 15000 and leave the image null.
    if (length >= width * height * 4) {
        const QImage view(xcb_get_image_data(reply), width, height, width * 4, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // The view only borrows the reply's memory, so the deep copy must be made before the reply
        // is freed.
        image = view.copy();
        // A 24-bit visual leaves the fourth byte undefined (usually 0); Qt's RGB32 wants
        // it opaque, or painting the picture draws it transparent.
        if (depth == 24) {
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < width; ++x)
                    line[x] |= 0xff000000u;
            }
        }
    }
    std::free(reply);
    return image;
}

} // namespace

class X11WindowServer final : public WindowServer, public ProcessManager {
public:
    explicit X11WindowServer(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
    {
    }

    // Collects the known windows front to back, then filters them by the options and by their
    // position relative to the given window. Stacked ids that the desktop has no window for are
    // skipped.
    QList<WindowInfo> windowList(unsigned options, std::uint32_t relativeToWindow) const override
    {
        // The stacking list runs bottom to top; the window list front to back.
        QList<const X11Window*> ordered;
        const auto& stacking = d_->stacking();
        for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
            if (const auto* w = d_->window(*it))
                ordered.append(w);
        // Asking for the window alone, without above or below, returns just that entry even if it
        // is off screen or a desktop window, and an empty list if it is not stacked.
        if (options & windowListIncludingWindow && !(options & (windowListOnScreenAboveWindow | windowListOnScreenBelowWindow))) {
            for (const auto* w : ordered)
                if (w->id == relativeToWindow)
                    return { info(*w) };
            return {};
        }
        // When the window is not found, -1 turns off the position tests in the loop, leaving only
        // the desktop and on-screen filters.
        const qsizetype relative = [&] {
            for (qsizetype i = 0; i < ordered.size(); ++i)
                if (ordered.at(i)->id == relativeToWindow)
                    return i;
            return qsizetype(-1);
        }();
        QList<WindowInfo> result;
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            const X11Window& w = *ordered.at(i);
            if ((options & windowListExcludeDesktopElements) && w.kind == X11Window::Kind::desktop)
                continue;
            const bool onScreen = d_->isOnScreen(w);
            // Asking for windows above or below implies on-screen ones, even without the on-screen
            // option.
            if ((options & (windowListOnScreenOnly | windowListOnScreenAboveWindow | windowListOnScreenBelowWindow)) && !onScreen)
                continue;
            // A smaller index is nearer the front. With windows A, B, C and B as the reference
            // (index 1), above keeps A and below keeps C; B itself stays only with the including
            // option.
            if (relative >= 0) {
                const bool self = i == relative;
                if (self && !(options & windowListIncludingWindow))
                    continue;
                if (!self && (options & windowListOnScreenAboveWindow) && i > relative)
                    continue;
                if (!self && (options & windowListOnScreenBelowWindow) && i < relative)
                    continue;
            }
            result.append(info(w));
        }
        return result;
    }

    // The rectangle and the image options are ignored: the result is the whole window at its own
    // size, or a null image without the including option or for an unknown id.
    QImage windowImage(const Rect&, unsigned listOptions, std::uint32_t windowID, unsigned) const override
    {
        if (!(listOptions & windowListIncludingWindow) || !d_->window(windowID))
            return {};
        return grabWindow(d_->connection().get(), windowID);
    }

    // Window-server calls that take a process serial number have no counterpart here.
    std::optional<ProcessSerialNumber> processForPID(std::int32_t) const override { return std::nullopt; }

private:
    WindowInfo info(const X11Window& w) const
    {
        WindowInfo result;
        // Without a positive pid both owner fields keep their defaults; with a pid that matches no
        // known application only the name does.
        if (w.pid > 0) {
            result.ownerPID = w.pid;
            if (const auto* application = d_->application(w.pid))
                result.ownerName = application->name;
        }
        result.name = w.title;
        result.number = w.id;
        result.bounds = WindowBoundsEntry { w.frame.x(), w.frame.y(), w.frame.width(), w.frame.height() };
        result.layer = layerOf(w);
        result.isOnScreen = d_->isOnScreen(w);
        result.alpha = 1.0;
        result.decoratedBounds = WindowBoundsEntry { w.outerFrame.x(), w.outerFrame.y(), w.outerFrame.width(), w.outerFrame.height() };
        // Both directions are required, so a window maximized only vertically does not count.
        result.maximizedByWindowManager = w.maximizedHorizontally && w.maximizedVertically;
        result.fullScreenByWindowManager = w.fullScreen;
        return result;
    }
    std::shared_ptr<X11Desktop> d_;
};

class X11ScreenCapture final : public ScreenCapture {
public:
    explicit X11ScreenCapture(std::shared_ptr<X11Desktop> desktop)
        : d_(std::move(desktop))
    {
    }

    void shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly, ContentCompletion completion) override
    {
        ShareableContent content;
        for (const auto& application : d_->applications())
            content.applications.append(ShareableApplication { application.pid, application.identifier, application.name });
        const auto& stacking = d_->stacking();
        for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
            const X11Window* w = d_->window(*it);
            if (!w || (excludingDesktopWindows && w->kind == X11Window::Kind::desktop) || (onScreenWindowsOnly && !d_->isOnScreen(*w)))
                continue;
            ShareableWindow window;
            window.windowID = w->id;
            window.frame = w->frame;
            window.title = w->title;
            if (const auto* application = d_->application(w->pid))
                window.owningApplication = ShareableApplication { application->pid, application->identifier, application->name };
            window.windowLayer = layerOf(*w);
            window.isOnScreen = d_->isOnScreen(*w);
            content.windows.append(window);
        }
        // The content is captured by value because the local copy is gone once this method
        // returns.
        postToMain([completion = std::move(completion), content] { completion(content, std::nullopt); });
    }

    // Reports an unknown window and a failed grab with different error codes; on success the error
    // stays empty.
    void captureImage(const ShareableWindow& window, const ScreenshotConfiguration& configuration, ImageCompletion completion) override
    {
        QImage image;
        std::optional<PlatformError> error;
        if (!d_->window(window.windowID)) {
            error = PlatformError { QStringLiteral("com.apple.ScreenCaptureKit.SCStreamErrorDomain"), -3815, QStringLiteral("The window could not be found.") };
        } else {
            image = grabWindow(d_->connection().get(), window.windowID);
            // The requested size is a box to fit in, not an exact size: 800 by 600 asked for as
            // 400 by 400 becomes 400 by 300. If either dimension is zero or negative, the picture
            // keeps its own size.
            if (!image.isNull() && configuration.width > 0 && configuration.height > 0)
                image = image.scaled(configuration.width, configuration.height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (image.isNull())
                error = PlatformError { QStringLiteral("com.apple.ScreenCaptureKit.SCStreamErrorDomain"), -3801, QStringLiteral("The window could not be captured.") };
        }
        postToMain([completion = std::move(completion), image, error] { completion(image, error); });
    }

private:
    std::shared_ptr<X11Desktop> d_;
};

namespace x11_platform {

WindowServerAndProcesses makeWindowServer(std::shared_ptr<X11Desktop> desktop)
{
    auto server = std::make_shared<X11WindowServer>(std::move(desktop));
    // Both members share ownership, so the object lives until the last of the two pointers is
    // released.
    return { server, server };
}

std::shared_ptr<ScreenCapture> makeScreenCapture(std::shared_ptr<X11Desktop> desktop)
{
    return std::make_shared<X11ScreenCapture>(std::move(desktop));
}

} // namespace x11_platform

} // namespace palvo
