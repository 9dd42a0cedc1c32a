/*
 * Checks what stands behind the launchpad's contents: a blurred capture of the screen, the desktop
 * picture, or nothing but the dim. The fixture installs fakes for the platform services, and the
 * tests change their answers before each showing. The launchpad is shown and hidden through the
 * shared overlay service, and the result is read from the controller's window, its view model and
 * the shared backdrops. Fades end only when a test finishes them, so hiding takes two steps:
 * present(false), then finishing the last started fade.
 */
#include "launchpad/LaunchpadOverlayService.h"
#include "launchpad/LaunchpadOverlayViewModel.h"
#include "launchpad/LaunchpadOverlayWindowController.h"
#include "platform/DesktopPictures.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/FakeScreenPictures.h"
#include "tests/support/ManualFades.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TestWorld.h"
#include "themes/GlassBackdrop.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Gives the same answer for every screen; an empty optional means that there is no desktop
// picture.
class OneDesktopPicture final : public DesktopPictures {
public:
    std::optional<QUrl> picture;
    std::optional<QUrl> desktopImageURL(const QString&) const override { return picture; }
};

// The launchpad over a screen the tests paint, on a window server whose blur the tests
// switch, with or without a desktop picture.
class LaunchpadBackdrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimDesktopBuilder().installedApp("com.apple.Safari", "Safari").install();
        Platform::install<WindowBackgroundBlur>(blur);
        Platform::install<DesktopPictures>(pictures);
        dock = std::make_unique<QWindow>();
        dock->setGeometry(0, 500, 600, 80);
    }

    // The controller gets a raw pointer to the dock window, so it must not outlive the fixture;
    // the tests keep it in a local variable.
    std::unique_ptr<LaunchpadOverlayWindowController> makeController()
    {
        auto controller = std::make_unique<LaunchpadOverlayWindowController>(LaunchpadDockWindowLink { dock.get(), [] {}, [] {}, [] { return std::optional<Screen>(); } }, fades.fader());
        runUntilIdle();
        return controller;
    }

    // Hiding only starts the fade-out here. Until the test finishes that fade, the launchpad
    // counts as still on the screen.
    void present(bool presented)
    {
        LaunchpadOverlayService::shared().setPresented(presented);
        runUntilIdle();
    }

    // The colour the launchpad shows at a point of its backdrop away from everything else.
    static QColor backdropColour(LaunchpadOverlayWindowController& controller)
    {
        QQuickView& window = *controller.window();
        const QImage shown = window.grabWindow();
        // Eight pixels from the left edge, at half height.
        return QColor::fromRgba(shown.pixel(8, shown.height() / 2));
    }

    QString pictureFile(QColor colour)
    {
        // A single colour throughout, so scaling or cropping the picture cannot change the pixel
        // the test reads. Every call writes the same path, replacing the previous file.
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = temporaryFolder() + QStringLiteral("/desktop.png");
        image.save(path);
        return path;
    }

    // Kept here as well as in the platform, so that a test can change the answers after installing
    // them.
    std::shared_ptr<FakeWindowBlur> blur = std::make_shared<FakeWindowBlur>();
    std::shared_ptr<OneDesktopPicture> pictures = std::make_shared<OneDesktopPicture>();
    std::unique_ptr<QWindow> dock;
    ManualFades fades;
};

TEST_F(LaunchpadBackdrop, WithoutAPictureOrABlurTheLaunchpadStandsOnABlurredPictureOfTheScreen)
{
    // The first case is the only one that captures the screen. Each of the others changes exactly
    // one of its conditions, which shows that any one of them is enough to prevent the capture.
    struct Case {
        const char* what;
        bool desktopPicture;
        bool windowServerBlurs;
        bool screenCanBePictured;
        bool pictured;
    };
    const Case cases[] = {
        { "no desktop picture, no blur", false, false, true, true },
        { "a desktop picture", true, false, true, false },
        { "a compositor that blurs", false, true, true, false },
        { "no way to picture the screen (the demo)", false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake for each case, so its list of requests starts empty and the counts below do
        // not add up across cases.
        auto screen = std::make_shared<FakeScreenCapture>();
        // Installing null stands for a platform that has no screen capture at all.
        Platform::install<ScreenAreaCapture>(c.screenCanBePictured ? screen : nullptr);
        blur->blurs = c.windowServerBlurs;
        pictures->picture = c.desktopPicture ? std::optional(QUrl::fromLocalFile(pictureFile(QColor(0, 0, 200)))) : std::nullopt;

        auto controller = makeController();
        present(true);
        QQuickView& window = *controller->window();
        ASSERT_TRUE(window.errors().isEmpty()) << window.errors().first().toString().toStdString();
        // The window server is asked for its blur whatever it does with it.
        EXPECT_EQ(blur->radii.value(&window), 40);
        QQuickItem* captured = findItem(window.rootObject(), QStringLiteral("capturedBackdrop"));
        ASSERT_TRUE(captured);
        if (c.pictured) {
            EXPECT_EQ(screen->asked, QList<QRect> { window.geometry() }) << "the screen the launchpad covers, once";
            EXPECT_TRUE(captured->isVisible());
            // White under a dim of 0.25: light grey, opaque; and dark names read on it.
            const QColor shown = backdropColour(*controller);
            EXPECT_EQ(shown.alpha(), 255);
            // The dim leaves three quarters of the light: 255 × 0.75 = 191.25, with a tolerance of
            // 3.
            EXPECT_NEAR(shown.red(), 191, 3);
            EXPECT_FALSE(controller->viewModel()->darkScheme());
        } else {
            // Both halves matter: the screen is not even asked for, and no picture is held for the
            // window.
            EXPECT_TRUE(screen->asked.isEmpty());
            EXPECT_FALSE(captured->isVisible());
            EXPECT_FALSE(GlassBackdrops::shared().picture(&window));
            // The picture's blue of 200 under the same dim gives 200 × 0.75 = 150. Loading takes
            // time, so the colour is polled instead of read once.
            if (c.desktopPicture) {
                // The picture under the dim, once it has loaded.
                EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(backdropColour(*controller).blue() - 150) <= 2; }))
                    << backdropColour(*controller).name().toStdString();
            } else {
                // Nothing drawn under the dim: the window is see-through there, to the window
                // server's blur or to nothing (grabbed without its transparency: black).
                EXPECT_EQ(backdropColour(*controller).rgb() & 0xffffffu, 0u) << backdropColour(*controller).name().toStdString();
            }
        }

        present(false);
        // The last started fade is the fade-out that present(false) has just begun. The picture is
        // released when it ends, and without a picture the scheme is dark again.
        fades.finish(fades.started.size() - 1);
        EXPECT_FALSE(GlassBackdrops::shared().picture(&window)) << "the picture lives while the launchpad is shown";
        EXPECT_TRUE(controller->viewModel()->darkScheme());
    }
}

TEST_F(LaunchpadBackdrop, TheColourSchemeFollowsThePicturedScreen)
{
    auto screen = std::make_shared<FakeScreenCapture>();
    Platform::install<ScreenAreaCapture>(screen);
    auto controller = makeController();
    // One controller goes through all three colours, so the scheme must be worked out anew at each
    // showing, and from dark back to light too. The grey of 200 shows that light does not require
    // pure white.
    for (const auto& [colour, dark] : { std::pair { QColor(Qt::white), false }, std::pair { QColor(Qt::black), true }, std::pair { QColor(200, 200, 200), false } }) {
        SCOPED_TRACE(colour.name().toStdString());
        screen->colour = colour;
        present(true);
        EXPECT_EQ(controller->viewModel()->darkScheme(), dark);
        EXPECT_EQ(controller->viewModel()->primaryColor(), dark ? QColor(Qt::white) : QColor(Qt::black));
        present(false);
        // Without the end of the fade the launchpad would still count as shown, and the next
        // colour would not be captured.
        fades.finish(fades.started.size() - 1);
    }
}

// Shown again while it still fades out, the launchpad is on the screen: a new picture
// would show the launchpad itself.
TEST_F(LaunchpadBackdrop, TheScreenIsPicturedOnlyBeforeTheLaunchpadShows)
{
    auto screen = std::make_shared<FakeScreenCapture>();
    Platform::install<ScreenAreaCapture>(screen);
    auto controller = makeController();
    present(true);
    // Showing what is already shown must not capture again.
    present(true);
    present(false);
    present(true); // before the fade-out ended
    // Three calls to show it, one capture: the repeated one and the one during the fade-out both
    // keep the first picture.
    EXPECT_EQ(screen->asked.size(), 1);
    EXPECT_TRUE(GlassBackdrops::shared().picture(controller->window()));

    present(false);
    // Now the launchpad is really gone from the screen, so the next showing may capture it again.
    fades.finish(fades.started.size() - 1);
    present(true);
    EXPECT_EQ(screen->asked.size(), 2) << "hidden in between: pictured anew";
}

} // namespace
