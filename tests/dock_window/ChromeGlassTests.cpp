#include "app/services/PermissionsService.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/MainWindowViewModel.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;
using palvo::test::runUntilIdle;

namespace {

// The dock on a system of the given major version, its chrome's corners 10, 12, 14 and 16.
struct GlassCase {
    const char* what;
    int systemVersion;
    bool disablesGlassLook;
    bool glass;
};

class ChromeGlassTest : public ::testing::TestWithParam<GlassCase> {};

QQuickItem* find(QQuickItem* from, const QString& name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

TEST_P(ChromeGlassTest, TheGlassLiesBehindTheChromeWhereTheSystemOffersIt)
{
    const GlassCase& c = GetParam();
    SimDesktopBuilder().operatingSystem(c.systemVersion).app("com.example.A", "A").install();
    PermissionsService::shared();
    PalvoPreferences& prefs = PalvoPreferences::shared();
    prefs.windowCornerRadiusTopLeading.set(10);
    prefs.windowCornerRadiusTopTrailing.set(12);
    prefs.windowCornerRadiusBottomTrailing.set(14);
    prefs.windowCornerRadiusBottomLeading.set(16);
    prefs.disablesGlassLook.set(c.disablesGlassLook);
    DockSettingsService::shared().tileSize.set(48);
    const Tile tile { "pinned:A", AppTile { "com.example.A", "A", std::nullopt } };
    DockTileFeed::shared().setStoreTiles({ tile }, { tile }, {});
    auto window = std::make_unique<MainWindow>();
    runUntilIdle();

    EXPECT_EQ(window->viewModel()->glassLayer(), c.glass) << c.what;
    QQuickItem* glass = find(window->rootObject(), QStringLiteral("glass"));
    QQuickItem* chrome = find(window->rootObject(), QStringLiteral("chrome"));
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(chrome, nullptr);
    EXPECT_EQ(glass->isVisible(), c.glass) << c.what;
    if (c.glass) {
        EXPECT_DOUBLE_EQ(glass->property("radius").toDouble(), 16) << "the largest of the chrome's radii";
        EXPECT_EQ(QRectF(glass->position(), glass->size()), QRectF(chrome->position(), chrome->size()));
        // Drawn first, behind the chrome's tint.
        const QList<QQuickItem*> siblings = chrome->parentItem()->childItems();
        EXPECT_LT(siblings.indexOf(glass), siblings.indexOf(chrome));
    }
    window.reset();
    runUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Systems, ChromeGlassTest,
    ::testing::Values(GlassCase { "macOS 15", 15, false, false }, GlassCase { "macOS 26", 26, false, true },
        GlassCase { "macOS 26, glass look off", 26, true, false }),
    [](const ::testing::TestParamInfo<GlassCase>& info) { return std::to_string(info.index); });

} // namespace
