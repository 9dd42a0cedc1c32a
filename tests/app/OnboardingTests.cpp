/*
 * Walks through the onboarding permission steps on a simulated desktop, then checks the step
 * texts, page dots, video frame and window geometry as plain functions. In most walk tests start()
 * installs the desktop, builds the model with host callbacks that record into the fixture, and
 * calls appear(). The test then changes a permission, presses a button or lets time pass with
 * advance(), and reads the model's index and the recorded calls.
 */
#include "app/onboarding/LoopingVideoLayout.h"
#include "app/onboarding/PermissionsViewModel.h"
#include "app/onboarding/PermissionsWindowController.h"
#include "app/services/PermissionsService.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

using P = Permission;
using S = PermissionStatus;

// The onboarding walk over a simulated desktop, with what it told its host.
class Onboarding : public ::testing::Test {
protected:
    void start(QList<P> steps, SimDesktopBuilder builder = {})
    {
        // The desktop goes in before the service is first used, so the service takes its statuses
        // from the simulation.
        desktop = builder.install();
        PermissionsService::shared();
        PermissionsViewModel::Host host;
        host.onWindowFrameChange = [this](QSizeF size) { frames << size; };
        host.onOpenSystemSettings = [this](P permission) { opened << PermissionsService::rawValue(permission); };
        host.onComplete = [this] { ++completions; };
        host.onTerminate = [this] { ++terminations; };
        model = std::make_unique<PermissionsViewModel>(std::move(steps), std::move(host));
        // The walk begins here and can even end here: if every step is already granted, onComplete
        // has run before start() returns.
        model->appear();
    }
    void grant(P permission) { desktop->setPermission(permission, S::granted); }

    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<PermissionsViewModel> model;
    QList<QSizeF> frames;
    QStringList opened;
    int completions = 0;
    int terminations = 0;
};

// Takes the list from the service, so a permission added there starts out denied here too. Tests
// chain further permission() calls to override single entries.
SimDesktopBuilder allDenied()
{
    SimDesktopBuilder builder;
    for (P permission : PermissionsService::allPermissions())
        builder.permission(permission, S::denied);
    return builder;
}

TEST_F(Onboarding, AGrantInTheSystemSettingsMovesTheWalkOnWithinASecond)
{
    start({ P::accessibility, P::screenCapture }, allDenied());
    // Three polls with nothing granted leave the walk where it is. They also show that the first
    // step does not open its settings by itself, since the list is still empty after the move
    // below.
    advance(3.0);
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_FALSE(model->showsNavigationButton());

    // Granted behind the window's back: the poll refreshes every second and notices.
    desktop->setPermission(P::accessibility, S::granted);
    advance(1.0);
    EXPECT_EQ(model->currentIndex(), 1);
    EXPECT_TRUE(opened.isEmpty()) << "the next step's settings open 0.12 s after the move";
    advance(0.12);
    EXPECT_EQ(opened, QStringList { "screenCapture" });
    EXPECT_EQ(model->navigationButtonTitle(), "Continue");

    // A grant on the last step has no next step to move to, so the same poll completes the walk
    // instead.
    grant(P::screenCapture);
    advance(1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(model->isDismissing());
    advance(5.0);
    EXPECT_EQ(completions, 1) << "the poll stops with the walk";
}

TEST_F(Onboarding, AStepAlreadyGrantedIsPassedAtOnceWithoutOpeningItsSettings)
{
    // The chained call overrides one denial, so only the middle step is granted. Skipping step 0
    // enters step 1, which passes itself, and the walk lands on step 2 within the same call.
    start({ P::userFolders, P::accessibility, P::screenCapture }, allDenied().permission(P::accessibility, S::granted));
    model->skipCurrentStep();
    // The accessibility step was passed at once, within the 0.12 s guard.
    EXPECT_EQ(model->currentIndex(), 2);
    advance(0.12);
    // Step 1 was left before its 0.12 s had run out, so its settings never open. Likewise only the
    // step the user skipped is stored as skipped, not the one that was granted.
    EXPECT_EQ(opened, QStringList { "screenCapture" });
    EXPECT_EQ(UserDefaults::standard().stringList(PermissionsService::skippedPermissionsKey), QStringList { "userFolders" });
}

TEST_F(Onboarding, CompletesOnceHoweverTheLastStepIsPassed)
{
    start({ P::userFolders }, allDenied().permission(P::userFolders, S::granted));
    // Granted already: the step task passes it and completes.
    EXPECT_EQ(completions, 1);
    // Tries the button, a skip and two more polls after the end; none of them may call the host
    // again.
    model->advance();
    model->skipCurrentStep();
    advance(2.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(model->navigationButtonTitle(), "Continue");
}

TEST_F(Onboarding, SkipOnTheLastStepCompletesAndTheCloseButtonOnlyEndsTheApplication)
{
    start({ P::location }, allDenied());
    model->close();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(completions, 0);
    // The key is absent altogether: closing is not stored as a skip. The model also stays usable,
    // as the skip that follows still completes the walk.
    EXPECT_FALSE(UserDefaults::standard().objectExists(PermissionsService::skippedPermissionsKey));
    model->skipCurrentStep();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(opened.isEmpty());
}

// Accessibility has its own status besides that of the step, because the System Events prompt
// depends on it. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct EntryCase {
    const char* name;
    P step;
    S stepStatus;
    S accessibility;
    bool asks;
};

// Onboarding already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class EnteringAStep : public Onboarding, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EnteringAStep, AsksOnlyForOpenPermissionsThatHaveAPrompt)
{
    const EntryCase& c = GetParam();
    SimDesktopBuilder builder = allDenied();
    builder.permission(c.step, c.stepStatus).permission(P::accessibility, c.accessibility);
    int asked = 0;
    // Sets up by hand instead of calling start(), because the requester has to be in place after
    // the service exists but before appear(), which may already ask.
    desktop = builder.install();
    PermissionsService::shared().setRequester(c.step, [&asked](PermissionsService::RequestCompletion done) {
        ++asked;
        // Answers at once with a refusal, so the walk stays on this step and the later button
        // press asks for the same permission.
        done(false);
    });
    PermissionsViewModel::Host host;
    model = std::make_unique<PermissionsViewModel>(QList<P> { c.step, P::userFolders }, host);
    model->appear();
    EXPECT_EQ(asked, c.asks ? 1 : 0);
    advance(3.0);
    EXPECT_EQ(asked, c.asks ? 1 : 0) << "asked on entry only, never by the poll";
    // The request button asks on every press.
    model->requestCurrentPermission();
    // The press adds one to whatever entry asked: FinderOpen goes from 1 to 2, FinderDenied from 0
    // to 1.
    EXPECT_EQ(asked, c.asks ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnteringAStep,
    ::testing::Values(EntryCase { "FinderOpen", P::finderAutomation, S::notDetermined, S::denied, true },
        EntryCase { "FinderDenied", P::finderAutomation, S::denied, S::denied, false },
        EntryCase { "LocationOpen", P::location, S::notDetermined, S::denied, true },
        EntryCase { "SystemEventsWithoutAccessibility", P::systemEventsAutomation, S::notDetermined, S::denied, false },
        EntryCase { "SystemEventsWithAccessibility", P::systemEventsAutomation, S::notDetermined, S::granted, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Onboarding, WhatEachStepShows)
{
    const struct {
        P step;
        const char* request;
        bool dragHint;
        bool video;
    } cases[] = {
        { P::userFolders, "", true, true }, { P::finderAutomation, "Request Finder Access", false, true },
        { P::accessibility, "", true, true }, { P::systemEventsAutomation, "Request System Events Access", false, true },
        { P::screenCapture, "Request Screen Recording Access", true, true }, { P::location, "Request Location Access", false, false },
    };
    for (const auto& c : cases) {
        const PermissionStep step = permissionStep(c.step);
        EXPECT_EQ(step.requestButtonTitle, c.request) << PermissionsService::rawValue(c.step).toStdString();
        EXPECT_EQ(step.showsDragHint, c.dragHint) << PermissionsService::rawValue(c.step).toStdString();
        EXPECT_EQ(!step.videoName.isEmpty(), c.video) << PermissionsService::rawValue(c.step).toStdString();
    }
    // The two steps share one video, so replacing it for one changes the other as well.
    EXPECT_EQ(permissionStep(P::accessibility).videoName, permissionStep(P::screenCapture).videoName);
}

TEST_F(Onboarding, TheSettingsButtonAndTheDragHintNameTheDesktopsSettingsApp)
{
    start({ P::accessibility, P::finderAutomation }, allDenied());
    EXPECT_EQ(model->settingsButtonTitle(), "Open System Settings (Accessibility)");
    EXPECT_EQ(model->dragHintText(), "Drag Palvo into the list in System Settings to add it without searching.");
    // The same model now gives the new name: these texts are worked out on each call, not kept
    // from when the walk began.
    installLinuxDesktopNames(QStringLiteral("Settings"));
    EXPECT_EQ(model->settingsButtonTitle(), "Open Settings (Accessibility)");
    EXPECT_EQ(model->dragHintText(), "Drag Palvo into the list in Settings to add it without searching.");
    EXPECT_EQ(permissionStep(P::finderAutomation).requestButtonTitle, "Request Files Access");
    // Without a settings app to open there is no button for it.
    installLinuxDesktopNames(std::nullopt);
    EXPECT_EQ(model->settingsButtonTitle(), "");
    EXPECT_EQ(model->dragHintText(), "Drag Palvo into the list in your desktop's settings to add it without searching.");
}

TEST_F(Onboarding, TheFrameIsReportedAgainWhenTheStepsStatusChangesButNeverEmpty)
{
    start({ P::userFolders, P::accessibility, P::screenCapture }, allDenied());
    model->skipCurrentStep();
    // The key joins the step's index and its status text, so a move to another step and a change
    // of status both alter it.
    EXPECT_EQ(model->layoutKey(), "1-Needs Attention");
    model->reportFrame(760, 640);
    model->reportFrame(760, 640);
    model->reportFrame(0, 640);
    // Of the three reports only the first gets through: the second repeats its size and the third
    // has no width.
    EXPECT_EQ(frames.size(), 1);
    desktop->setPermission(P::accessibility, S::granted);
    // Refreshes the service directly, so no time passes and the walk stays on step 1. The key has
    // changed, so the same 760 by 640 is reported once more.
    PermissionsService::shared().refreshAccessibilityStatus();
    EXPECT_EQ(model->layoutKey(), "1-Granted");
    model->reportFrame(760, 640);
    EXPECT_EQ(frames.size(), 2);
}

TEST(PageDots, WidthsAndLabel)
{
    // A dot is wide when its index equals the current one, and narrow otherwise. The label counts
    // from one and never falls below "1 of 1", even with no steps.
    EXPECT_EQ(pageDotWidth(2, 2), 24);
    EXPECT_EQ(pageDotWidth(1, 2), 8);
    EXPECT_EQ(pageDotsLabel(2, 5), "Step 3 of 5");
    EXPECT_EQ(pageDotsLabel(0, 0), "Step 1 of 1");
}

TEST(LoopingVideo, CoversTheViewTopAlignedAndCentredAcross)
{
    // The larger of the two scales wins, so the view is always filled. For 1920x1080, 760/1920
    // beats 316/1080 and gives a height of 427.5, with the excess at the bottom. For 3000x1000,
    // 316/1000 wins and gives a width of 948, so x is (760 - 948) / 2 = -94. A video without a
    // size gets the whole view.
    const struct {
        QSizeF video, bounds;
        QRectF frame;
    } cases[] = {
        { { 1920, 1080 }, { 760, 316 }, { 0, 0, 760, 427.5 } },
        { { 3000, 1000 }, { 760, 316 }, { -94, 0, 948, 316 } },
        { { 0, 0 }, { 760, 316 }, { 0, 0, 760, 316 } },
        { { 1920, 1080 }, { 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(loopingVideoFrame(c.video, c.bounds), c.frame) << c.video.width() << "x" << c.video.height();
}

TEST(OnboardingWindowGeometry, CentresAndKeepsItsCentreWhenResized)
{
    // Without a screen the frame is centred as on 1440x900: (1440 - 760) / 2 = 340 and (900 - 740)
    // / 2 = 80. With one, its origin counts too: 25 + (1055 - 740) / 2 = 182.5.
    EXPECT_EQ(onboarding_geometry::initialFrame(std::nullopt), QRectF(340, 80, 760, 740));
    EXPECT_EQ(onboarding_geometry::initialFrame(QRectF(0, 25, 1920, 1055)), QRectF(580, 182.5, 760, 740));
    // The centre (480, 470) is kept: 480 - 800 / 2 = 80 and 470 - 600 / 2 = 170.
    EXPECT_EQ(onboarding_geometry::resized(QRectF(100, 100, 760, 740), QSizeF(800, 600)), QRectF(80, 170, 800, 600));
}

} // namespace
