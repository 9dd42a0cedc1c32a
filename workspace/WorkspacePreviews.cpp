// The window-preview share of WorkspaceService: which previews the caches keep, the
// loading tasks that fill them, the captures behind them and the live picture of one
// window.

#include "workspace/WorkspaceService.h"

#include "app/services/PermissionsService.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "platform/DuplicateKeys.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "workspace/LiveWindowPreviewSession.h"
#include "workspace/WindowPreviewCapture.h"
#include "workspace/WindowRegistry.h"

namespace palvo {

namespace {

bool screenCaptureGranted() { return PermissionsService::shared().isScreenCaptureGranted(); }

// Scaling a full-size picture down costs milliseconds; it runs off the main thread and
// the result comes back on it.
const SerialQueue& scalingQueue()
{
    static const SerialQueue queue(QStringLiteral("verinalt.Palvo.WindowPreviewScaling"));
    return queue;
}

// A null result of the scaling becomes an empty optional, so callers have one form of failure to
// test.
void fitOffMain(const QImage& image, QSize limit, WorkspaceService::ImageCompletion completion)
{
    scalingQueue().async([image, limit] { return WindowPreviewCapture::scaledPreviewImage(image, limit); },
        [completion = std::move(completion)](QImage scaled) {
            if (scaled.isNull())
                completion(std::nullopt);
            else
                completion(std::move(scaled));
        });
}

// The window server's picture of one window at its own bounds, or a null image.
QImage windowServerImage(std::uint32_t windowID)
{
    auto server = Platform::find<WindowServer>();
    if (!server)
        return {};
    return server->windowImage(Rect::null(), windowListIncludingWindow, windowID, windowImageBoundsIgnoreFraming | windowImageBestResolution);
}

// Posts the answer instead of calling at once, so the completion runs after the asking function
// has returned.
void answerLater(WorkspaceService::ImageCompletion completion, std::optional<QImage> image = std::nullopt)
{
    postToMain([completion = std::move(completion), image = std::move(image)] { completion(image); });
}

// Shared by the still captures after the shareable window is known: the window server's
// picture of that window when it has the window's proportions, else a screenshot.
void captureMatched(const AppWindow& window, const ShareableWindow& matched, QSize limit, const QString& failureLine,
    WorkspaceService::ImageCompletion completion)
{
    // The window may have come without a window-server number of its own, or its first picture may
    // have been rejected. The matched window supplies a number to try before the screenshot.
    const QImage image = windowServerImage(matched.windowID);
    // A picture with other proportions than the window's frame is not used, and the screenshot is
    // taken instead.
    if (!image.isNull() && WindowPreviewCapture::imageFitsWindowAspect(image.size(), window.frame)) {
        fitOffMain(image, limit, std::move(completion));
        return;
    }
    auto capture = Platform::find<ScreenCapture>();
    if (!capture) {
        answerLater(std::move(completion));
        return;
    }
    ScreenshotConfiguration configuration;
    // The request size follows the matched window's frame; the limit is applied afterwards by
    // fitOffMain, as for the window server's picture.
    const QSize requested = WindowPreviewCapture::screenshotRequestSize(matched.frame);
    configuration.width = requested.width();
    configuration.height = requested.height();
    const QString identifier = window.previewIdentifier();
    capture->captureImage(matched, configuration,
        [identifier, limit, failureLine, completion = std::move(completion)](QImage shot, std::optional<PlatformError> error) mutable {
            // Goes to the main thread before answering, because completions passed down to here
            // change the preview caches.
            postToMain([identifier, limit, failureLine, completion = std::move(completion), shot, error]() mutable {
                // The image alone decides on success. The error only supplies the text for the
                // log, and a fixed sentence replaces it when there is none.
                if (shot.isNull()) {
                    const QString description = error ? error->localizedDescription : QStringLiteral("The screenshot gave no image.");
                    diagnostic(failureLine + identifier + QStringLiteral(": ") + description);
                    completion(std::nullopt);
                    return;
                }
                fitOffMain(shot, limit, std::move(completion));
            });
        });
}

} // namespace

// ---- Which windows are kept ---------------------------------------------------------------

QList<AppWindow> WorkspaceService::previewEligibleWindows(bool includingMinimized) const
{
    return WindowRegistry::shared().windowsIncludingMinimized(includingMinimized);
}

// Brings the cache in line with the window list in three passes: pictures of unlisted windows go,
// outdated ones go, and open windows left without a picture are queued once. Pictures, metadata,
// attempted identifiers and failure counts share the preview identifier as their key and have to
// be changed together.
void WorkspaceService::refreshAppWindowPreviews(const QList<AppWindow>& windows)
{
    // Losing the permission empties all four stores, so a later grant starts over and captures
    // every open window again. An already empty picture cache is not set again, which spares its
    // observers a needless change.
    if (!screenCaptureGranted()) {
        if (!appWindowPreviews_.get().isEmpty())
            appWindowPreviews_.set({});
        appWindowPreviewMetadata_.clear();
        attemptedAppWindowPreviewIDs_.clear();
        appWindowPreviewFailures_.clear();
        return;
    }
    QSet<QString> listed;
    QHash<QString, AppWindow> windowsByIdentifier;
    QStringList duplicates;
    for (const AppWindow& window : windows) {
        const QString identifier = window.previewIdentifier();
        listed.insert(identifier);
        // Of several windows with one identifier, the first stands for all of them in the
        // staleness check below; the others are only reported.
        if (windowsByIdentifier.contains(identifier)) {
            duplicates.append(identifier);
            continue;
        }
        windowsByIdentifier.insert(identifier, window);
    }
    if (!duplicates.isEmpty())
        reportDuplicateKeys(QStringLiteral("WorkspaceService.refreshAppWindowPreviews.windowsByIdentifier"), duplicates);

    const QDateTime now = RunLoop::main().wallClock();
    // The passes edit a local copy, which is published at most once at the end, so observers do
    // not see half-finished states.
    PreviewImages previews = appWindowPreviews_.get();
    bool changed = false;
    for (auto it = previews.begin(); it != previews.end();) {
        if (!listed.contains(it.key())) {
            appWindowPreviewMetadata_.remove(it.key());
            it = previews.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // Stale keys are collected first and removed afterwards, because removing from the metadata
    // inside this loop would disturb its iterator.
    QStringList stale;
    for (auto it = appWindowPreviewMetadata_.cbegin(); it != appWindowPreviewMetadata_.cend(); ++it) {
        auto window = windowsByIdentifier.constFind(it.key());
        // A minimized window keeps its picture however old it is. It is not queued again below, so
        // dropping the picture would leave it with none, and loadMinimizedWindowPreview uses that
        // picture as its fallback.
        if (window == windowsByIdentifier.cend() || window->isMinimized)
            continue;
        // Both titles are normalized first, so an accented letter stored as one character equals
        // the same letter stored as base plus accent and causes no new capture.
        const bool retitled = window->windowTitle.normalized(QString::NormalizationForm_C) != it->capturedTitle.normalized(QString::NormalizationForm_C);
        // The lifetime is in seconds and the age in milliseconds: a lifetime of 2.5 would allow
        // exactly 2500 ms, and the picture would be old from 2501 ms on.
        const bool old = it->capturedAt.msecsTo(now) > static_cast<qint64>(appWindowPreviewTTL * 1000);
        if (retitled || old)
            stale.append(it.key());
    }
    // The attempted mark has to go together with the picture. If it stayed, the queueing loop
    // below would skip the window and it would remain without a preview.
    for (const QString& identifier : stale) {
        previews.remove(identifier);
        appWindowPreviewMetadata_.remove(identifier);
        attemptedAppWindowPreviewIDs_.remove(identifier);
        changed = true;
    }
    // Forgetting unlisted windows lets one that returns under the same identifier be captured
    // again.
    attemptedAppWindowPreviewIDs_.intersect(listed);
    // A failure count lives only as long as its attempted mark, so a window that is queued afresh
    // gets its full number of tries.
    for (auto it = appWindowPreviewFailures_.begin(); it != appWindowPreviewFailures_.end();)
        it = attemptedAppWindowPreviewIDs_.contains(it.key()) ? std::next(it) : appWindowPreviewFailures_.erase(it);

    QList<AppWindow> queue;
    for (const AppWindow& window : windows) {
        const QString identifier = window.previewIdentifier();
        // A window whose captures all failed has no metadata and cannot turn stale. Its mark
        // therefore keeps it out of the queue until it leaves the list or the permission is
        // withdrawn.
        if (window.isMinimized || previews.contains(identifier) || attemptedAppWindowPreviewIDs_.contains(identifier))
            continue;
        // Marked when queued rather than when loaded, so another refresh before the posted load
        // runs does not queue the window twice. The mark also filters out a second window with the
        // same identifier.
        attemptedAppWindowPreviewIDs_.insert(identifier);
        queue.append(window);
    }
    // Published after the marks are set: an observer that refreshes again in response finds the
    // queued windows already marked.
    if (changed)
        appWindowPreviews_.set(std::move(previews));
    if (!queue.isEmpty()) {
        // The load starts from the main queue after this pass has ended, and is dropped if the
        // service is gone by then.
        postToMain([weak = std::weak_ptr<int>(alive_), this, queue] {
            if (weak.lock())
                loadAppWindowPreviews(queue);
        });
    }
}

void WorkspaceService::loadAppWindowPreviews(const QList<AppWindow>& queue)
{
    // One batch: the windows one after another, sharing one shareable-content snapshot.
    struct Batch {
        QList<AppWindow> queue;
        // Moved on before the capture begins, so a window that fails is not taken again by the
        // same batch.
        qsizetype next = 0;
        std::shared_ptr<ShareableContentCache> cache = std::make_shared<ShareableContentCache>();
    };
    auto batch = std::make_shared<Batch>();
    batch->queue = queue;
    // The function refers to itself only weakly, since a strong reference stored inside it would
    // form a cycle and never be freed. Between two windows, the pending completion's `keep` is
    // what holds it; when the queue is used up, the last holder goes and the batch is released.
    auto step = std::make_shared<std::function<void()>>();
    std::weak_ptr<int> weak = alive_;
    *step = [this, weak, batch, weakStep = std::weak_ptr<std::function<void()>>(step)] {
        auto keep = weakStep.lock();
        if (!weak.lock() || !keep)
            return;
        while (batch->next < batch->queue.size()) {
            const AppWindow window = batch->queue.at(batch->next++);
            const QString identifier = window.previewIdentifier();
            // A picture may have arrived since the window was queued, for instance from
            // capturePreviewAfterFocus.
            if (appWindowPreviews_.get().contains(identifier))
                continue;
            // The completion stores the picture or arranges a retry, then calls the step again for
            // the next window, so one failure does not stop the batch. Windows that need shareable
            // content reuse the snapshot fetched by an earlier one.
            captureAppWindowPreview(window, batch->cache, [this, weak, window, identifier, keep](std::optional<QImage> image) {
                if (!weak.lock())
                    return;
                // Tested again because another capture may have stored a picture while this one
                // ran; the stored one is kept.
                if (image && !appWindowPreviews_.get().contains(identifier)) {
                    auto previews = appWindowPreviews_.get();
                    previews.insert(identifier, PackedImage(*image));
                    appWindowPreviews_.set(std::move(previews));
                    // The time is that of storing, but the title is the one the window had when it
                    // was queued. If the title changed in between, the next refresh sees a
                    // retitled window and captures it again.
                    appWindowPreviewMetadata_.insert(identifier, PreviewMetadata { RunLoop::main().wallClock(), window.windowTitle });
                    appWindowPreviewFailures_.remove(identifier);
                } else if (!image) {
                    retryAppWindowPreview(window);
                }
                (*keep)();
            });
            // One capture at a time: the loop goes on from the completion. That completion may
            // even have run inside the call, when cached content holds no match, and then it has
            // already continued the queue, so this run must end here.
            return;
        }
    };
    // The step function keeps itself alive through the pending capture's completion.
    (*step)();
}

void WorkspaceService::retryAppWindowPreview(const AppWindow& window)
{
    // A window can be listed before it can be read (an X11 window between its listing
    // and its first drawing): a failed capture is tried again a few times, 0.4 s apart,
    // while the window stays queued and without a picture.
    const QString identifier = window.previewIdentifier();
    // A missing entry starts at 0, so the first failure gives 1. With a maximum of 3, failures 1
    // and 2 would each schedule another try and failure 3 would end them.
    const int failures = ++appWindowPreviewFailures_[identifier];
    if (failures >= maxMinimizedPreviewAttempts)
        return;
    std::weak_ptr<int> weak = alive_;
    // The timer's handle is captured by its own callback, so it outlives this function without
    // needing a member.
    auto wait = std::make_shared<Cancellable>();
    *wait = RunLoop::main().schedule(minimizedPreviewRetryDelay, [this, weak, window, identifier, wait] {
        // Much can change during the wait: the window may have closed or turned stale, which
        // removes its mark, or it may have got a picture another way. In each case the retry is
        // dropped.
        if (!weak.lock() || !attemptedAppWindowPreviewIDs_.contains(identifier) || appWindowPreviews_.get().contains(identifier))
            return;
        // A batch of one with an empty cache, so the retry works with a new snapshot and not the
        // one that failed to help before.
        loadAppWindowPreviews({ window });
    });
}

// Keeps one picture for each listed minimized window. Unlike the previews of open windows, these
// do not age and are not renewed on a new title; they go when the window leaves the list.
void WorkspaceService::refreshMinimizedWindowPreviews(const QList<AppWindow>& windows)
{
    if (!screenCaptureGranted()) {
        if (!minimizedWindowPreviews_.get().isEmpty())
            minimizedWindowPreviews_.set({});
        attemptedMinimizedWindowPreviewIDs_.clear();
        return;
    }
    QSet<QString> listed;
    for (const AppWindow& window : windows)
        listed.insert(window.previewIdentifier());
    PreviewImages previews = minimizedWindowPreviews_.get();
    bool removed = false;
    for (auto it = previews.begin(); it != previews.end();) {
        if (!listed.contains(it.key())) {
            it = previews.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // A window that is restored and minimized again has lost both picture and mark in between,
    // provided a refresh saw it gone, and is then captured anew.
    attemptedMinimizedWindowPreviewIDs_.intersect(listed);
    for (const AppWindow& window : windows) {
        const QString identifier = window.previewIdentifier();
        if (previews.contains(identifier) || attemptedMinimizedWindowPreviewIDs_.contains(identifier))
            continue;
        attemptedMinimizedWindowPreviewIDs_.insert(identifier);
        // These loads are posted one by one and may overlap, each with its own shareable-content
        // request, whereas the open windows share a batch.
        postToMain([weak = std::weak_ptr<int>(alive_), this, window] {
            if (weak.lock())
                loadMinimizedWindowPreview(window, 1);
        });
    }
    // Setting the edited copy after the loop loses no new picture, because the loads posted above
    // cannot run before this function returns.
    if (removed)
        minimizedWindowPreviews_.set(std::move(previews));
}

// `attempt` counts from 1 and is passed on through the retries, so no failure table is needed for
// minimized windows.
void WorkspaceService::loadMinimizedWindowPreview(const AppWindow& window, int attempt)
{
    std::weak_ptr<int> weak = alive_;
    captureMinimizedWindowPreview(window, [this, weak, window, attempt](std::optional<QImage> image) {
        if (!weak.lock())
            return;
        const QString identifier = window.previewIdentifier();
        // Reads the current list at each call. The window may be restored during the capture or
        // the wait, and a picture stored then would belong to no minimized window.
        auto stillMinimized = [this, identifier] {
            const auto& list = minimizedWindows_.get();
            return std::any_of(list.cbegin(), list.cend(), [&identifier](const AppWindow& w) { return w.previewIdentifier() == identifier; });
        };
        if (!stillMinimized())
            return;
        if (!image) {
            // A window that cannot be read while minimized (an unmapped X11 window) shows
            // the last picture taken of it while it was open.
            auto open = appWindowPreviews_.get().constFind(identifier);
            if (open != appWindowPreviews_.get().cend())
                image = WindowPreviewCapture::scaledPreviewImage(open->image(), WindowPreviewCapture::minimizedWindowPreviewLimit);
        }
        // The fallback's scaling can yield a null image, which is treated like a failed capture
        // and leads to a retry.
        if (image && !image->isNull()) {
            // The first picture stored wins; a later one for the same identifier is discarded.
            if (minimizedWindowPreviews_.get().contains(identifier))
                return;
            auto previews = minimizedWindowPreviews_.get();
            previews.insert(identifier, PackedImage(*image));
            minimizedWindowPreviews_.set(std::move(previews));
            return;
        }
        // With a maximum of 3, attempts 1 and 2 would schedule a successor and attempt 3 would be
        // the last.
        if (attempt >= maxMinimizedPreviewAttempts)
            return;
        // The wait is not kept: nothing cancels it, and the task checks again afterwards.
        auto retry = std::make_shared<Cancellable>();
        *retry = RunLoop::main().schedule(minimizedPreviewRetryDelay, [this, weak, window, attempt, identifier, retry, stillMinimized] {
            if (!weak.lock())
                return;
            if (!stillMinimized() || minimizedWindowPreviews_.get().contains(identifier))
                return;
            loadMinimizedWindowPreview(window, attempt + 1);
        });
    });
}

// Renews a window's preview some time after it was focused, even if the cache already holds one. A
// failed capture is ignored, so the existing picture stays and no retry is made.
void WorkspaceService::capturePreviewAfterFocus(const AppWindow& window)
{
    if (!screenCaptureGranted())
        return;
    std::weak_ptr<int> weak = alive_;
    auto wait = std::make_shared<Cancellable>();
    *wait = RunLoop::main().schedule(postFocusPreviewCaptureDelay, [this, weak, window, wait] {
        if (!weak.lock())
            return;
        // Passing no cache forces a new shareable-content request if one is needed, so the match
        // reflects the state after the focus.
        captureAppWindowPreview(window, nullptr, [this, weak, window](std::optional<QImage> image) {
            if (weak.lock() && image)
                storeAppWindowPreview(window, *image);
        });
    });
}

// ---- Captures ---------------------------------------------------------------------------------

int WorkspaceService::windowPosition(const AppWindow& window) const
{
    // The index among the application's windows goes to the shareable-window matching together
    // with the window itself. Windows are compared by their accessibility element.
    const QList<AppWindow> siblings = WindowRegistry::shared().windowsForBundleIdentifier(window.bundleIdentifier);
    for (qsizetype i = 0; i < siblings.size(); ++i)
        if (siblings.at(i).element == window.element)
            return static_cast<int>(i);
    // An unknown window gets the same position as the first one, so 0 does not prove that the
    // window was found.
    return 0;
}

// Delivers the list of shareable windows, from the cache when it is filled. With a filled cache or
// no capture service the completion runs before this function returns; otherwise it comes later on
// the main thread. Callers have to cope with both.
void WorkspaceService::withShareableContent(std::shared_ptr<ShareableContentCache> cache,
    std::function<void(std::optional<ShareableContent>, std::optional<PlatformError>)> completion)
{
    if (cache && cache->content) {
        completion(cache->content, std::nullopt);
        return;
    }
    auto capture = Platform::find<ScreenCapture>();
    if (!capture) {
        completion(std::nullopt, PlatformError { QStringLiteral("Palvo.WindowPreview"), -2, QStringLiteral("Screen capture is not available.") });
        return;
    }
    capture->shareableContent(true, false, [cache, completion = std::move(completion)](std::optional<ShareableContent> content, std::optional<PlatformError> error) mutable {
        postToMain([cache, completion = std::move(completion), content = std::move(content), error]() mutable {
            // When the service gives neither content nor an error, an error is made up, so a
            // completion without content always has one.
            if (!content && !error)
                error = PlatformError { QStringLiteral("Palvo.WindowPreview"), -2, QString() };
            // Only a success is kept. After a failure the cache stays empty and the next window of
            // the batch asks again. The copy has to be made before the content is moved into the
            // completion.
            if (content && cache)
                cache->content = content;
            completion(std::move(content), error);
        });
    });
}

// Tries the cheaper source first: the window server's picture by number needs no shareable
// content. Only when that picture is missing or has the wrong proportions is the window looked up
// among the shareable ones.
void WorkspaceService::captureAppWindowPreview(const AppWindow& window, std::shared_ptr<ShareableContentCache> cache, ImageCompletion completion)
{
    if (!screenCaptureGranted()) {
        answerLater(std::move(completion));
        return;
    }
    if (window.cgWindowID) {
        const QImage image = windowServerImage(*window.cgWindowID);
        if (!image.isNull() && WindowPreviewCapture::imageFitsWindowAspect(image.size(), window.frame)) {
            fitOffMain(image, WindowPreviewCapture::appWindowPreviewLimit, std::move(completion));
            return;
        }
    }
    // Taken before the request, while the registry's list still matches the moment of asking.
    const int position = windowPosition(window);
    std::weak_ptr<int> weak = alive_;
    withShareableContent(std::move(cache), [weak, window, position, completion = std::move(completion)](std::optional<ShareableContent> content, std::optional<PlatformError> error) mutable {
        const QString identifier = window.previewIdentifier();
        // The completion is called even when the service is gone. Callers hold their own token and
        // check it before they touch the service.
        if (!weak.lock()) {
            completion(std::nullopt);
            return;
        }
        if (!content) {
            diagnostic(QStringLiteral("App window preview capture failed for ") + identifier + QStringLiteral(": ") + (error ? error->localizedDescription : QString()));
            completion(std::nullopt);
            return;
        }
        const auto matched = WindowPreviewCapture::shareableWindow(window, content->windows, position);
        if (!matched) {
            diagnostic(QStringLiteral("App window preview: no shareable window for ") + identifier + QStringLiteral(" title=") + window.windowTitle
                + QStringLiteral(" totalShareableWindows=") + QString::number(content->windows.size()));
            completion(std::nullopt);
            return;
        }
        captureMatched(window, *matched, WindowPreviewCapture::appWindowPreviewLimit, QStringLiteral("App window preview capture failed for "), std::move(completion));
    });
}

// Starts with the shareable content and leaves out the direct attempt with the window's own
// number; captureMatched still asks the window server, but with the number of the matched window.
void WorkspaceService::captureMinimizedWindowPreview(const AppWindow& window, ImageCompletion completion)
{
    if (!screenCaptureGranted()) {
        answerLater(std::move(completion));
        return;
    }
    const int position = windowPosition(window);
    std::weak_ptr<int> weak = alive_;
    withShareableContent(nullptr, [weak, window, position, completion = std::move(completion)](std::optional<ShareableContent> content, std::optional<PlatformError> error) mutable {
        const QString identifier = window.previewIdentifier();
        if (!weak.lock()) {
            completion(std::nullopt);
            return;
        }
        if (!content) {
            diagnostic(QStringLiteral("Minimized window preview capture failed for ") + identifier + QStringLiteral(": ") + (error ? error->localizedDescription : QString()));
            completion(std::nullopt);
            return;
        }
        const auto matched = WindowPreviewCapture::shareableWindow(window, content->windows, position);
        if (!matched) {
            diagnostic(QStringLiteral("Minimized window preview: no shareable window for ") + identifier + QStringLiteral(" title=") + window.windowTitle
                + QStringLiteral(" totalShareableWindows=") + QString::number(content->windows.size()));
            completion(std::nullopt);
            return;
        }
        captureMatched(window, *matched, WindowPreviewCapture::minimizedWindowPreviewLimit, QStringLiteral("Minimized window preview capture failed for "),
            std::move(completion));
    });
}

// Gives a picture that is not scaled to the preview limits, from the first source that has one:
// the window server, then a full-resolution screenshot, then the cached preview. Without the
// permission only the cached preview is left.
void WorkspaceService::windowImage(const AppWindow& window, ImageCompletion completion)
{
    const QString identifier = window.previewIdentifier();
    // Reads the cache through `this`, so it may be called only while the service exists.
    auto cached = [this, identifier]() -> std::optional<QImage> {
        auto it = appWindowPreviews_.get().constFind(identifier);
        if (it == appWindowPreviews_.get().cend())
            return std::nullopt;
        return it->image();
    };
    if (!screenCaptureGranted()) {
        // The cached picture is looked up now and travels with the posted answer, which therefore
        // does not depend on the service any more.
        answerLater(std::move(completion), cached());
        return;
    }
    if (window.cgWindowID) {
        const QImage image = windowServerImage(*window.cgWindowID);
        // The proportions are not compared with the window's frame here, so any picture with a
        // size is accepted.
        if (!image.isNull()) {
            if (image.width() < 1 || image.height() < 1)
                answerLater(std::move(completion));
            else
                answerLater(std::move(completion), image);
            return;
        }
    }
    std::weak_ptr<int> weak = alive_;
    captureLiveFocusImage(window, [weak, cached, completion = std::move(completion)](std::optional<QImage> image) {
        // With the service gone the empty result is passed on as it is, because cached() would
        // read a destroyed object.
        if (image || !weak.lock())
            completion(image);
        else
            completion(cached());
    });
}

// Without a screen service the helper gets an empty list and has to settle on a scale by itself.
double WorkspaceService::backingScaleFactor(const std::optional<Rect>& windowFrame) const
{
    auto screens = Platform::find<Screens>();
    return WindowPreviewCapture::backingScaleFactor(windowFrame, screens ? screens->screens() : QList<Screen> {});
}

// Takes a still picture at full resolution through the shareable content. It answers with nothing
// on failure and leaves the choice of a substitute to windowImage.
void WorkspaceService::captureLiveFocusImage(const AppWindow& window, ImageCompletion completion)
{
    if (!screenCaptureGranted()) {
        answerLater(std::move(completion));
        return;
    }
    const int position = windowPosition(window);
    std::weak_ptr<int> weak = alive_;
    withShareableContent(nullptr, [this, weak, window, position, completion = std::move(completion)](std::optional<ShareableContent> content, std::optional<PlatformError> error) mutable {
        const QString identifier = window.previewIdentifier();
        // Tested before anything else because the code below calls backingScaleFactor on the
        // service.
        if (!weak.lock()) {
            completion(std::nullopt);
            return;
        }
        if (!content) {
            diagnostic(QStringLiteral("Live focus preview capture failed for ") + identifier + QStringLiteral(": ") + (error ? error->localizedDescription : QString()));
            completion(std::nullopt);
            return;
        }
        const auto matched = WindowPreviewCapture::shareableWindow(window, content->windows, position);
        auto capture = Platform::find<ScreenCapture>();
        if (!matched || !capture) {
            completion(std::nullopt);
            return;
        }
        // The size comes from the matched window's frame, while the scale is found with the frame
        // the registry knows.
        const QSize pixels = WindowPreviewCapture::fullResolutionPixelSize(matched->frame, backingScaleFactor(window.frame));
        ScreenshotConfiguration configuration;
        configuration.width = pixels.width();
        configuration.height = pixels.height();
        configuration.scalesToFit = false;
        capture->captureImage(*matched, configuration, [identifier, completion = std::move(completion)](QImage image, std::optional<PlatformError> failure) mutable {
            postToMain([identifier, completion = std::move(completion), image, failure] {
                // A reported failure outweighs an image delivered with it. Without a failure, a
                // null image has width 0 and is turned into an empty answer below.
                if (failure) {
                    diagnostic(QStringLiteral("Live focus preview capture failed for ") + identifier + QStringLiteral(": ") + failure->localizedDescription);
                    completion(std::nullopt);
                    return;
                }
                if (image.width() > 0 && image.height() > 0)
                    completion(image);
                else
                    completion(std::nullopt);
            });
        });
    });
}

// ---- The live picture -------------------------------------------------------------------------

void WorkspaceService::startLiveFocusPreview(const AppWindow& window, std::function<void(std::optional<QImage>)> onFrame, std::function<void(bool)> started)
{
    // Ends the previous session first, so at most one live picture runs.
    stopLiveFocusPreview();
    // Stopping has already raised the number once. From 4, a start goes through 5 to 6, so a
    // request still waiting with 4 no longer matches when its content arrives.
    const quint64 generation = ++liveFocusPreviewGeneration_;
    auto answer = [started = std::move(started)](bool running) {
        if (started)
            started(running);
    };
    if (!screenCaptureGranted()) {
        postToMain([answer] { answer(false); });
        return;
    }
    const int position = windowPosition(window);
    std::weak_ptr<int> weak = alive_;
    withShareableContent(nullptr, [this, weak, window, position, generation, onFrame = std::move(onFrame), answer](std::optional<ShareableContent> content, std::optional<PlatformError> error) mutable {
        if (!weak.lock())
            return;
        const QString identifier = window.previewIdentifier();
        // A later start or a stop made this one stale: it starts nothing.
        if (generation != liveFocusPreviewGeneration_) {
            answer(false);
            return;
        }
        // Captures locals by reference, which holds because it is called only before the
        // surrounding callback returns.
        auto fail = [this, &identifier, &answer](const QString& description) {
            diagnostic(QStringLiteral("Live focus preview stream failed for ") + identifier + QStringLiteral(": ") + description);
            liveFocusPreviewSession_.reset();
            answer(false);
        };
        if (!content) {
            fail(error ? error->localizedDescription : QString());
            return;
        }
        const auto matched = WindowPreviewCapture::shareableWindow(window, content->windows, position);
        // A window without a shareable counterpart is answered with false but not logged as a
        // stream failure.
        if (!matched) {
            answer(false);
            return;
        }
        const QSize pixels = WindowPreviewCapture::fullResolutionPixelSize(matched->frame, backingScaleFactor(window.frame));
        auto session = std::make_shared<LiveWindowPreviewSession>(*matched, pixels.width(), pixels.height(), std::move(onFrame));
        // The session is still a local here, so one that fails to start is released on return and
        // never becomes the current one.
        if (auto failure = session->start()) {
            fail(failure->localizedDescription);
            return;
        }
        // Stored before the answer goes out, so a caller that stops the preview from within
        // `started` reaches this session.
        liveFocusPreviewSession_ = std::move(session);
        answer(true);
    });
}

void WorkspaceService::stopLiveFocusPreview()
{
    // Raised even when no session exists: a start that still waits for its content has nothing to
    // stop yet, and the changed number is what makes it give up.
    ++liveFocusPreviewGeneration_;
    if (liveFocusPreviewSession_)
        liveFocusPreviewSession_->stop();
    liveFocusPreviewSession_.reset();
}

} // namespace palvo
