/*
 * Checks which QML engine the dock window and its two editing overlays load their views in, and
 * when the overlay window comes into being. A scoped installation makes one engine shared; without
 * it, the windows compared here have different engines. The overlays follow the shared edit mode
 * service rather than direct calls, so the tests switch that service and then run the event loop
 * until idle before looking at windows. Each test first installs a simulated 1440 by 900 desktop,
 * which the windows are built on.
 */
#include "dock_editor/DockEditModeService.h"
#include "dock_window/DockEditorHintWindowController.h"
#include "dock_window/DockEditorOverlayWindowController.h"
#include "dock_window/MainWindow.h"
#include "foundation/SharedQmlEngine.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/dock_model/TileStoreTestSupport.h"
#include "tests/support/DockWindowSupport.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TestWorld.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace palvo;
using namespace palvo::test;

namespace {

// The dock window and its overlays made while the application's engine is installed.
TEST(SharedQmlEngine, TheDockWindowAndItsOverlaysLoadTheirViewsInOneEngine)
{
    SimDesktopBuilder().screen(Rect { 0, 0, 1440, 900 }).installedApp("com.example.A", "A").install();
    QQmlEngine engine;
    {
        // The engine is declared outside this block, so the views and the installation are
        // destroyed before it. The block's end is also what lets the last check see the shared
        // pointer back at null.
        SharedQmlEngineInstallation installation(engine);
        auto window = makePinnedDockWindow({ appItem("com.example.A") }, true);
        DockEditorOverlayWindowController overlay(window.get());
        DockEditorHintWindowController hint(window.get());
        DockEditModeService::shared().setActive(true);
        // The overlay's window is made in response to edit mode, so the loop has to run before
        // overlay.window() is read below.
        runUntilIdle();

        for (QQuickView* view : { static_cast<QQuickView*>(window.get()), overlay.window(), hint.window() }) {
            EXPECT_EQ(view->engine(), &engine) << view->title().toStdString();
            EXPECT_EQ(view->status(), QQuickView::Ready) << view->title().toStdString();
            EXPECT_NE(view->rootObject(), nullptr) << view->title().toStdString();
        }
        // Each view still gets its own view model and draws from it.
        EXPECT_NE(findItem(window->rootObject(), QStringLiteral("tile:pinned:app:com.example.A")), nullptr);
        EXPECT_TRUE(overlay.window()->isVisible());

        // A window made again on the same engine (the dock's window after a screen change)
        // loads as the first one did.
        DockEditModeService::shared().setActive(false);
        window.reset();
        auto again = makePinnedDockWindow({ appItem("com.example.A") }, true);
        EXPECT_EQ(again->engine(), &engine);
        EXPECT_NE(findItem(again->rootObject(), QStringLiteral("tile:pinned:app:com.example.A")), nullptr);
    }
    EXPECT_EQ(sharedQmlEngine(), nullptr) << "the installation ends with its scope";
}

TEST(SharedQmlEngine, WithoutAnInstalledEngineEachWindowHasItsOwn)
{
    SimDesktopBuilder().screen(Rect { 0, 0, 1440, 900 }).installedApp("com.example.A", "A").install();
    auto window = makePinnedDockWindow({ appItem("com.example.A") });
    DockEditorOverlayWindowController overlay(window.get());
    // The pinned window stays alive during the comparison, so two different addresses really mean
    // two engines.
    EXPECT_NE(window->engine(), overlay.window()->engine());
}

} // namespace

namespace {

// Looks through the application's top-level windows, hidden ones included, for an exact title. A
// false result therefore means that no such window has been made, not merely that it is out of
// sight.
bool hasWindowTitled(const QString& title)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [&title](QWindow* w) { return w->title() == title; });
}

// Most sessions never edit the dock: the gallery's window waits for the first edit.
TEST(DockEditorOverlayWindow, IsMadeWhenEditingFirstBeginsAndKeptAfterwards)
{
    SimDesktopBuilder().screen(Rect { 0, 0, 1440, 900 }).installedApp("com.example.A", "A").install();
    auto window = makePinnedDockWindow({ appItem("com.example.A") }, true);
    DockEditorOverlayWindowController overlay(window.get());
    runUntilIdle();
    EXPECT_FALSE(hasWindowTitled(QStringLiteral("Palvo Edit Dock")));

    DockEditModeService::shared().setActive(true);
    runUntilIdle();
    ASSERT_TRUE(hasWindowTitled(QStringLiteral("Palvo Edit Dock")));
    QQuickView* made = overlay.window();
    EXPECT_TRUE(made->isVisible());
    // The frame counts y the opposite way to Qt, so it is mirrored over the screen height of 900
    // before the two are compared.
    EXPECT_EQ(made->geometry(), overlay.frame().flipped(900).toQt().toRect()) << "placed where the frame computed before it existed";

    DockEditModeService::shared().setActive(false);
    runUntilIdle();
    // Leaving edit mode hides the window without destroying it, which is why the pointer taken
    // earlier can still be used here and compared below.
    EXPECT_FALSE(made->isVisible());
    DockEditModeService::shared().setActive(true);
    runUntilIdle();
    EXPECT_EQ(overlay.window(), made) << "made once, then shown again";
}

} // namespace
