/*
 * Follows the glass look from the settings to the pixels. A simulated desktop, the preferences and
 * the active theme feed a MainWindowViewModel, whose values are checked, and a DockChromeItem is
 * painted separately into an image. Preferences and themes are shared between tests, so the
 * desktop has to be installed before a model is built on it.
 */
#include "dock_window/DockChromeItem.h"
#include "dock_window/MainWindowViewModel.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/settings_store/SettingsTestSupport.h"
#include "tests/support/TestWorld.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// The system's glass lies behind the chrome from system version 26, unless the glass look
// is disabled by the user or by the active theme.
TEST(ChromeGlass, TheGlassLayerFollowsTheSystemVersionAndTheGlassSetting)
{
    struct Case {
        const char* name;
        int major;
        bool userDisables;
        bool themeDisables;
        bool expected;
    };
    // The one row that expects glass has to run before the two that turn it off.
    const Case cases[] = {
        { "default system", 15, false, false, false },
        { "system 26", 26, false, false, true },
        { "system 26, disabled by the theme", 26, false, true, false },
        { "system 26, disabled by the user", 26, true, false, false },
    };
    // In this order: what a case stores stays for the next.
    for (const auto& c : cases) {
        SharedInstances::resetForTesting();
        Platform::resetForTesting();
        SimDesktopBuilder().operatingSystem(c.major).install();
        if (c.userDisables)
            PalvoPreferences::shared().disablesGlassLook.set(true);
        if (c.themeDisables)
            test::activateTheme("frosted-off", R"({"disablesGlassLook":true})");
        // Built only once the case's settings are in place, and gone before the next round resets
        // the shared instances.
        MainWindowViewModel model;
        model.update();
        EXPECT_EQ(model.glassLayer(), c.expected) << c.name;
    }
}

TEST(ChromeGlass, TheChromeDrawsTheGlassBehindItsTint)
{
    for (const bool glass : { false, true }) {
        DockChromeItem chrome;
        chrome.setSize(QSizeF(80, 40));
        chrome.setRadiusTopLeft(8);
        // With a clear tint on a clear image, only the glass can give the centre pixel any alpha;
        // the round without glass proves it.
        chrome.setTintColor(Qt::transparent);
        chrome.setGlassLayer(glass);
        QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so the alpha checks mean nothing without this
        // fill.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        chrome.paint(&painter);
        painter.end();
        EXPECT_EQ(qAlpha(image.pixel(40, 20)) > 0, glass);
        // The corner's circle is centred at (8, 8); the middle of this pixel lies about 10.6 away,
        // outside the radius of 8.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "clipped to the rounded corner";
    }
}

// A theme activated through the manager reaches the chrome without anything else: the
// view model observes the settings, which read the active theme.
TEST(ChromeGlass, TheChromeFollowsAThemeAsSoonAsItIsActivated)
{
    SimDesktopBuilder().install();
    MainWindowViewModel model;
    model.update();
    const QColor before = model.tintColor();
    int lookChanges = 0;
    // Connected after the first update, so that only changes caused by the theme are counted.
    QObject::connect(&model, &MainWindowViewModel::changed, [&] { ++lookChanges; });
    test::activateTheme("scarlet",
        R"({"window":{"tintColor":{"r":1,"g":0,"b":0},"tintOpacity":1,"cornerRadius":3,"borderColor":{"r":0,"g":1,"b":0},"borderWidth":2}})");
    // The model's update() is deliberately not called again: the new look has to arrive through
    // the model's own observation.
    test::runUntilIdle();
    EXPECT_EQ(model.tintColor(), QColor(255, 0, 0));
    EXPECT_EQ(model.borderKind(), static_cast<int>(ChromeBorder::Kind::solid));
    EXPECT_EQ(model.borderColor(), QColor(0, 255, 0));
    EXPECT_GE(lookChanges, 1) << "the new look is announced";

    ThemeManager::shared().deactivateTheme();
    test::runUntilIdle();
    EXPECT_EQ(model.tintColor(), before);
    EXPECT_EQ(model.borderKind(), static_cast<int>(ChromeBorder::Kind::glassGradient));
}

} // namespace
