/*
 * Checks the window that shows organizing progress beside the dock. A change of the shared
 * progress service reaches the controller through the event loop; the controller then makes or
 * shows its window, takes or releases a hold on the dock and asks for a fade. The dock link and
 * the fade are replaced by callbacks that record their calls, so each step can be counted without
 * waiting for an animation.
 */
#include "app_folders/SmartOrganizeProgressChip.h"
#include "folders/SmartOrganizeProgressService.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/AppWindows.h"
#include "tests/support/TestWorld.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// A controller with a plain window as its dock. The callbacks capture this, so the object must not
// be moved, and the controller is declared last so that it is destroyed before the lists and
// counters it writes to.
struct Chip {
    QWindow dock;
    int begins = 0;
    int ends = 0;
    QList<double> fades;
    // One entry for each time the controller places its window: true for all desktops, false for
    // the active one.
    QList<bool> spaces;
    std::unique_ptr<SmartOrganizeProgressChipWindowController> controller;

    Chip()
    {
        dock.setGeometry(200, 520, 400, 70);
        controller = std::make_unique<SmartOrganizeProgressChipWindowController>(
            SmartOrganizeChipDockLink { &dock, [this] { ++begins; }, [this] { ++ends; }, [this](QWindow&, bool all) { spaces << all; } },
            [this](double target, std::function<void()> completion) {
                // Stands in for the animation by jumping to the target and completing at once. It
                // reads controller, which is still null until make_unique returns, so a fade asked
                // for during construction would crash here.
                fades << target;
                controller->window()->setOpacity(target);
                if (completion)
                    completion();
            });
        runUntilIdle();
    }
};

// The controller hears of the change on a later turn, so the queue is drained before the caller
// looks at the result.
void setPresented(bool presented)
{
    SmartOrganizeProgressService::shared().setPresented(presented);
    runUntilIdle();
}

} // namespace

TEST(SmartOrganizeChip, FollowsThePresentedStateWithOneHold)
{
    Chip chip;
    EXPECT_TRUE(chip.fades.isEmpty()) << "the current value first: nothing to fade without a window";
    EXPECT_EQ(chip.ends, 0);
    EXPECT_FALSE(chip.controller->hasWindow());

    setPresented(true);
    // Repeating the same state must not take a second hold, or the single release below would
    // leave the dock held.
    setPresented(true);
    EXPECT_EQ(chip.begins, 1);
    EXPECT_TRUE(chip.controller->isInterruptingMainWindow());
    EXPECT_TRUE(chip.controller->window()->isVisible());

    setPresented(false);
    EXPECT_EQ(chip.ends, 1) << "released once the fade ended";
    setPresented(false);
    EXPECT_EQ(chip.ends, 1);
    EXPECT_FALSE(chip.controller->isInterruptingMainWindow());
    EXPECT_FALSE(chip.controller->window()->isVisible()) << "gone once faded out";
}

// Most sessions never organize: the chip's window waits for the first presentation,
// placed then beside the dock where it stands by that time, and serves every later one.
TEST(SmartOrganizeChip, TheWindowIsMadeOnTheFirstPresentationBesideTheDockAndThenReused)
{
    Chip chip;
    chip.dock.setGeometry(100, 500, 400, 70); // followed without a window
    EXPECT_FALSE(chip.controller->hasWindow());
    EXPECT_EQ(windowsNamed(QStringLiteral("Palvo Progress")), 0);

    setPresented(true);
    ASSERT_TRUE(chip.controller->hasWindow());
    QQuickView* made = chip.controller->window();
    EXPECT_TRUE(made->isVisible());
    // QRect::bottom() is the last row inside the rectangle, one less than y plus height, hence the
    // + 1. The dock starts at 500, so the chip ends at 490.
    EXPECT_EQ(made->geometry().bottom() + 1, 490) << "10 above the dock";
    EXPECT_EQ(made->geometry().center().x(), QRect(100, 500, 400, 70).center().x());
    EXPECT_EQ(chip.fades.last(), 1.0);

    setPresented(false);
    EXPECT_FALSE(made->isVisible());
    setPresented(true);
    EXPECT_EQ(chip.controller->window(), made) << "made once, then shown again";
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(windowsNamed(QStringLiteral("Palvo Progress")), 1);
}

TEST(SmartOrganizeChip, StandsAboveABottomDockAndFollowsIt)
{
    Chip chip;
    QCoreApplication::processEvents();
    // Nothing is presented in this test, so window() itself has to hand over a window that is
    // already sized and placed.
    const QRect frame = chip.controller->window()->geometry();
    EXPECT_EQ(frame.width(), 220);
    EXPECT_EQ(frame.height(), 34);
    EXPECT_EQ(frame.bottom() + 1, 520 - 10) << "10 above the dock";
    EXPECT_EQ(frame.center().x(), QRect(200, 520, 400, 70).center().x());

    chip.dock.setGeometry(100, 500, 400, 70);
    EXPECT_EQ(chip.controller->window()->geometry().bottom() + 1, 490);
    // Centred on the moved dock: 100 + (400 - 220) / 2 = 190.
    EXPECT_EQ(chip.controller->window()->geometry().x(), 190);

    SmartOrganizeProgressService::shared().setMessage(QStringLiteral("A much longer message that widens the chip beyond its least width"));
    runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_GT(chip.controller->window()->geometry().width(), 220);
}

TEST(SmartOrganizeChip, WithoutTheDockWindowOnlyItsOwnFlagChanges)
{
    // The callbacks are set although the dock is null, so the controller has to test the dock
    // itself and not just whether a callback exists.
    SmartOrganizeChipDockLink gone { nullptr, [] { FAIL() << "no hold without a dock"; }, [] { FAIL() << "no release without a dock"; }, {} };
    SmartOrganizeProgressChipWindowController orphan(gone, [](double, std::function<void()> completion) { if (completion) completion(); });
    setPresented(true);
    EXPECT_TRUE(orphan.isInterruptingMainWindow());
    setPresented(false);
    EXPECT_FALSE(orphan.isInterruptingMainWindow());
}

TEST(SmartOrganizeChip, FollowsTheDesktopsSettingAtOnce)
{
    // Set before the controller is made, to show that the value is read when the window is created
    // and not only when the setting changes.
    PalvoPreferences::shared().windowSpaceBehavior.set(DockWindowSpaceBehavior::activeSpace);
    Chip chip;
    EXPECT_TRUE(chip.spaces.isEmpty()) << "no window to place yet";
    setPresented(true);
    EXPECT_EQ(chip.spaces, QList<bool> { false }) << "the setting as it stands when the window is made";
    PalvoPreferences::shared().windowSpaceBehavior.set(DockWindowSpaceBehavior::allSpaces);
    runUntilIdle();
    EXPECT_EQ(chip.spaces, (QList<bool> { false, true }));
}
