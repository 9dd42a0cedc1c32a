/*
 * Drives the preview caches of the shared WorkspaceService with a simulated desktop and fake
 * capture services, and checks which windows are captured, when they are tried again and when
 * pictures are dropped. A test builds the desktop, adjusts the fakes, and then calls service(),
 * which is enough to set the first captures going. Queued work is carried out by runUntilIdle,
 * while advance moves time forward for delays and ages. In the fakes, windowServer counts the
 * direct image requests and capture counts the screenshots, which serve minimized windows and open
 * ones whose direct image is withheld.
 */
#include "workspace/WorkspaceService.h"

#include "foundation/Log.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"
#include "tests/workspace/PreviewPlatformFakes.h"
#include "tests/workspace/QtPrinters.h"
#include "workspace/WindowPreviewCapture.h"
#include "workspace/WindowRegistry.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class WindowPreviewCacheTest : public ::testing::Test {
protected:
    // The desktop is kept so that a test can change it later, and the fakes are created once it is
    // installed. Failing numbers, holds and withheld images must be set between this call and the
    // first service() call, so that the first batch already meets them.
    void build(SimDesktopBuilder builder)
    {
        desktop = builder.install();
        fakes = std::make_unique<PreviewPlatformFakes>();
    }

    WorkspaceService& service() { return WorkspaceService::shared(); }

    // Searches the registry's current list for the exact title and returns a copy, which stays
    // usable after the list changes. A miss records a failure but doesn't stop the test, which
    // goes on with a default window.
    AppWindow windowTitled(const QString& title) const
    {
        for (const auto& w : WindowRegistry::shared().windows().get())
            if (w.windowTitle == title)
                return w;
        ADD_FAILURE() << "no window " << title.toStdString();
        return {};
    }
    // The window must be listed under this title and have a window-server number, because the
    // optional is dereferenced unchecked. Take the number before a change that alters the title.
    std::uint32_t numberOf(const QString& title) const { return *windowTitled(title).cgWindowID; }
    // The title serves only to find the window; the cache is keyed by the preview identifier. A
    // window that was retitled is therefore asked for by its new title.
    bool hasPreview(const QString& title) { return service().appWindowPreviews().get().contains(windowTitled(title).previewIdentifier()); }
    QImage previewOf(const QString& title) { return service().appWindowPreviews().get().value(windowTitled(title).previewIdentifier()).image(); }

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<PreviewPlatformFakes> fakes;
};

TEST_F(WindowPreviewCacheTest, CapturesEveryEligibleWindowFittedWithItsTitle)
{
    // One window for each outcome: "Big" is reduced by a quarter factor from 1920 x 1080 to fit
    // 480 x 300, "Tiny" is too narrow with 90 points although it is tall enough, and "Away"
    // belongs in the cache of minimized windows.
    build(SimDesktopBuilder()
              .app("com.example.notes", "Notes")
              .window("Big", { 0, 25, 1920, 1080 })
              .window("Tiny", { 0, 25, 90, 400 })
              .window(SimWindowSetup::titled("Away", { 10, 30, 800, 600 }).setMinimized()));
    service();
    runUntilIdle();
    EXPECT_TRUE(hasPreview("Big"));
    EXPECT_FALSE(hasPreview("Tiny")) << "windows under 100 points are not previewed";
    EXPECT_FALSE(hasPreview("Away")) << "a minimized window has no open-window capture";
    const QImage big = previewOf("Big");
    EXPECT_LE(big.width(), 480);
    EXPECT_LE(big.height(), 300);
    // Kept for as long as the window is open: packed, in a fraction of its pixels' bytes.
    EXPECT_LT(service().appWindowPreviews().get().value(windowTitled("Big").previewIdentifier()).packedBytes() * 4, big.sizeInBytes());
    EXPECT_EQ(service().appWindowPreviewMetadata().value(windowTitled("Big").previewIdentifier()).capturedTitle, "Big");
    EXPECT_TRUE(service().minimizedWindowPreviews().get().contains(windowTitled("Away").previewIdentifier()));
    EXPECT_LE(service().minimizedWindowPreviews().get().value(windowTitled("Away").previewIdentifier()).width(), 320);
}

TEST_F(WindowPreviewCacheTest, ARetitledOrOldPreviewIsCapturedAgainAtTheNextRefresh)
{
    build(SimDesktopBuilder().app("com.example.notes", "Notes").window("Draft", { 0, 25, 800, 600 }));
    service();
    runUntilIdle();
    ASSERT_TRUE(hasPreview("Draft"));
    // Later counts are compared with this one, so the requests of the first capture don't matter.
    const int before = fakes->windowServer->requests;

    advance(120);
    service().refreshAppWindowPreviews(service().previewEligibleWindows(true));
    runUntilIdle();
    EXPECT_EQ(fakes->windowServer->requests, before) << "exactly 120 s old is kept";

    // The age is now 120.5 s, just past the limit that the step before met exactly.
    advance(0.5);
    service().refreshAppWindowPreviews(service().previewEligibleWindows(true));
    runUntilIdle();
    EXPECT_EQ(fakes->windowServer->requests, before + 1) << "older than 120 s is captured again";

    // The new title differs from the captured one, which makes the picture stale whatever its age.
    // The test calls no refresh here: the change on the desktop brings it about.
    desktop->setWindowTitle(numberOf("Draft"), QString("Final"));
    runUntilIdle();
    EXPECT_TRUE(hasPreview("Final"));
    EXPECT_EQ(service().appWindowPreviewMetadata().value(windowTitled("Final").previewIdentifier()).capturedTitle, "Final");
    EXPECT_EQ(fakes->windowServer->requests, before + 2);

    // Age alone starts nothing; it is looked at when a refresh runs.
    advance(3600);
    runUntilIdle();
    EXPECT_EQ(fakes->windowServer->requests, before + 2) << "without a refresh an old preview stays";
}

TEST_F(WindowPreviewCacheTest, AMinimizedWindowThatNeverCapturesIsTriedThreeTimesUntilItRejoins)
{
    build(SimDesktopBuilder().app("com.example.notes", "Notes").window(SimWindowSetup::titled("Away", { 10, 30, 800, 600 }).setMinimized()));
    for (auto number : desktop->windowOrder())
        fakes->capture->failing.insert(number);
    LogCapture log;
    service();
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, 1);
    // Together with the 0.01 s below this makes exactly 0.4 s, so the two steps enclose the moment
    // of the retry.
    advance(0.39);
    EXPECT_EQ(fakes->capture->captureRequests, 1) << "the retry waits 0.4 s";
    advance(0.01);
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, 2);
    advance(0.4);
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, 3);
    // The three attempts are used up by now, so neither more time nor an explicit refresh may add
    // a fourth.
    advance(5);
    service().refreshMinimizedWindows();
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, 3) << "given up until it leaves the list";
    EXPECT_TRUE(log.diagnostics().filter("Minimized window preview capture failed for ax:").size() == 3);

    const std::uint32_t number = numberOf("Away");
    // Leaving the list of minimized windows clears the record of failures. While the window is
    // open its picture comes from the window server, so the count rises by one for the new
    // minimized attempt alone.
    desktop->deminiaturizeWindow(number);
    runUntilIdle();
    desktop->minimizeWindow(number);
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, 4) << "rejoining the list starts again";
}

TEST_F(WindowPreviewCacheTest, AnOpenWindowThatCannotBeReadYetIsTriedThreeTimesThenLeftUntilItRejoins)
{
    build(SimDesktopBuilder().app("com.example.notes", "Notes").window("Draft", { 0, 25, 800, 600 }));
    // Without a direct image the service falls back to a screenshot, which is what makes an open
    // window show up in captureRequests.
    fakes->windowServer->withholdsImages = true;
    for (auto number : desktop->windowOrder())
        fakes->capture->failing.insert(number);
    service();
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, 1);
    advance(0.4);
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, 2);
    fakes->capture->failing.clear(); // readable from now on
    advance(0.4);
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, 3);
    EXPECT_TRUE(hasPreview("Draft")) << "the third attempt succeeds";

    const std::uint32_t number = numberOf("Draft");
    fakes->capture->failing.insert(number);
    desktop->setWindowTitle(number, QString("Final")); // stale: captured again, and failing
    runUntilIdle();
    // Two seconds cover both 0.4 s waits, so all the attempts for the new title are over: three
    // before, three now, six in all.
    advance(2);
    runUntilIdle();
    const int afterGivingUp = fakes->capture->captureRequests;
    EXPECT_EQ(afterGivingUp, 6) << "three more attempts for the retitled window";
    service().refreshAppWindowPreviews(service().previewEligibleWindows(true));
    advance(2);
    runUntilIdle();
    EXPECT_EQ(fakes->capture->captureRequests, afterGivingUp) << "refreshes do not queue a window that failed";
}

TEST_F(WindowPreviewCacheTest, AFocusCaptureStoredDuringABatchSurvivesTheBatchsLaterPicture)
{
    build(SimDesktopBuilder().app("com.example.notes", "Notes").window("Draft", { 0, 25, 800, 600 }));
    fakes->windowServer->withholdsImages = true;
    // Held screenshots stay unanswered until the test releases them, which lets it choose the
    // order in which two overlapping captures finish.
    fakes->capture->holds = true;
    service();
    runUntilIdle();
    ASSERT_EQ(fakes->capture->held.size(), 1) << "the batch waits for its screenshot";

    service().capturePreviewAfterFocus(windowTitled("Draft"));
    // The capture after a focus change is delayed, and 0.25 s is enough for it to be requested. It
    // is then held at index 1, behind the batch's at index 0.
    advance(0.25);
    runUntilIdle();
    ASSERT_EQ(fakes->capture->held.size(), 2);
    // The newer focus capture is answered first, in red, and the older batch capture after it, in
    // blue. Red must remain: a late batch result may not replace a picture stored since the batch
    // began.
    fakes->capture->release(1, Qt::red);
    runUntilIdle();
    fakes->capture->release(0, Qt::blue);
    runUntilIdle();
    const QImage stored = previewOf("Draft");
    EXPECT_EQ(stored.pixelColor(stored.width() / 2, stored.height() / 2), QColor(Qt::red));
}

TEST_F(WindowPreviewCacheTest, ABatchQueriesTheShareableContentOnce)
{
    build(SimDesktopBuilder().app("com.example.notes", "Notes").window("One", { 0, 25, 800, 600 }).window("Two", { 40, 60, 700, 500 }));
    fakes->windowServer->withholdsImages = true;
    service();
    // Taken after the service exists and before the queued batch runs, so the difference counts
    // the batch's queries only.
    const int before = fakes->capture->contentRequests;
    runUntilIdle();
    EXPECT_TRUE(hasPreview("One"));
    EXPECT_TRUE(hasPreview("Two"));
    EXPECT_EQ(fakes->capture->contentRequests - before, 1);
    // The last shot is that of "Two": 640/700 is about 0.91 and 400/500 is 0.8, and the smaller
    // factor gives 560 x 400.
    EXPECT_EQ(QSize(fakes->capture->lastConfiguration.width, fakes->capture->lastConfiguration.height), QSize(560, 400))
        << "a 700 x 500 window is shot within 640 x 400";
}

TEST_F(WindowPreviewCacheTest, WithdrawingThePermissionEmptiesBothCachesAndGrantingFillsThem)
{
    build(SimDesktopBuilder()
              .app("com.example.notes", "Notes")
              .window("Draft", { 0, 25, 800, 600 })
              .window(SimWindowSetup::titled("Away", { 10, 30, 800, 600 }).setMinimized()));
    service();
    runUntilIdle();
    ASSERT_FALSE(service().appWindowPreviews().get().isEmpty());
    ASSERT_FALSE(service().minimizedWindowPreviews().get().isEmpty());

    // Pictures, metadata and the set of attempted windows all have to go together, so that a later
    // grant starts with no window marked as tried.
    desktop->setPermission(Permission::screenCapture, PermissionStatus::denied);
    runUntilIdle();
    EXPECT_TRUE(service().appWindowPreviews().get().isEmpty());
    EXPECT_TRUE(service().minimizedWindowPreviews().get().isEmpty());
    EXPECT_TRUE(service().appWindowPreviewMetadata().isEmpty());
    EXPECT_TRUE(service().attemptedAppWindowPreviewIDs().isEmpty());

    desktop->setPermission(Permission::screenCapture, PermissionStatus::granted);
    runUntilIdle();
    EXPECT_TRUE(hasPreview("Draft"));
    EXPECT_FALSE(service().minimizedWindowPreviews().get().isEmpty());
}

TEST_F(WindowPreviewCacheTest, AMinimizedWindowThatCannotBeReadShowsItsLastOpenPicture)
{
    build(SimDesktopBuilder().app("com.example.notes", "Notes").window("Draft", { 0, 25, 800, 600 }));
    service();
    runUntilIdle();
    ASSERT_TRUE(hasPreview("Draft"));
    const QImage open = previewOf("Draft");
    const std::uint32_t number = numberOf("Draft");
    // Marked as failing only after the open picture was stored, so the minimized capture fails
    // while there is something to fall back on.
    fakes->capture->failing.insert(number);
    desktop->minimizeWindow(number);
    runUntilIdle();
    const auto minimized = service().minimizedWindowPreviews().get().value(windowTitled("Draft").previewIdentifier());
    ASSERT_FALSE(minimized.isNull());
    // The 800 x 600 window was stored as 400 x 300, and that picture is reduced again for the
    // minimized limit, to about 267 x 200.
    EXPECT_EQ(minimized.size(), WindowPreviewCapture::fittedSize(open.size(), { 320, 200 }));
}

TEST_F(WindowPreviewCacheTest, WithoutThePermissionAStillImageComesFromTheCacheOnly)
{
    build(SimDesktopBuilder().app("com.example.notes", "Notes").window("Draft", { 0, 25, 800, 600 }).screenCapture(PermissionStatus::denied));
    service();
    runUntilIdle();
    const int before = fakes->windowServer->requests;
    // The outer optional tells whether the callback ran at all, the inner one whether it brought
    // an image. An answer without an image is expected here, not silence.
    std::optional<std::optional<QImage>> answer;
    service().windowImage(windowTitled("Draft"), [&](std::optional<QImage> image) { answer = image; });
    runUntilIdle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
    EXPECT_EQ(fakes->windowServer->requests, before);
}

TEST_F(WindowPreviewCacheTest, TheLiveFocusPreviewStreamsFramesAtFullResolutionUntilStopped)
{
    build(SimDesktopBuilder().screen(Rect(0, 0, 1440, 900), std::nullopt, 2.0).app("com.example.notes", "Notes").window("Draft", { 0, 25, 800.5, 600 }));
    service();
    runUntilIdle();
    int frames = 0;
    QSize frameSize;
    std::optional<bool> started;
    // Both callbacks write to local variables by reference, so the stream has to be stopped before
    // the test body ends.
    service().startLiveFocusPreview(windowTitled("Draft"), [&](std::optional<QImage> frame) {
        ++frames;
        frameSize = frame ? frame->size() : QSize();
    }, [&](bool running) { started = running; });
    runUntilIdle();
    ASSERT_EQ(started, std::optional<bool>(true));
    EXPECT_TRUE(service().hasLiveFocusPreview());
    // The screen's scale is 2, so a width of 800.5 points becomes 1601 pixels, without the limit
    // that applies to cached previews.
    EXPECT_EQ(fakes->capture->lastConfiguration.width, 1601);
    EXPECT_FALSE(fakes->capture->lastConfiguration.scalesToFit);
    advance(0.1);
    runUntilIdle();
    EXPECT_GE(frames, 2);
    service().stopLiveFocusPreview();
    // The second call checks that stopping a stream that has already stopped is harmless.
    service().stopLiveFocusPreview();
    const int stoppedAt = frames;
    // A running stream would deliver more frames in this second, as it did within 0.1 s above.
    advance(1);
    runUntilIdle();
    EXPECT_EQ(frames, stoppedAt);
    EXPECT_FALSE(service().hasLiveFocusPreview());
}

} // namespace
