/*
 * Follows a request for the settings window from the shared navigator to the delegate's presenter,
 * and checks that the link ends with the delegate.
 */
#include "app/AppDelegate.h"
#include "settings_store/SettingsNavigator.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

TEST(AppSettingsWindow, AnyPartOpensTheSettingsWindowThroughTheNavigator)
{
    int shown = 0;
    std::optional<QString> pendingWhenShown;
    {
        // The inner block ends the delegate's life before the last checks.
        AppDelegate delegate;
        delegate.setSettingsWindowPresenter([&] {
            ++shown;
            // Reads the pane at the moment of showing, since a value set afterwards would come too
            // late for the window.
            pendingWhenShown = SettingsNavigator::shared().pendingPaneID.peek();
        });
        EXPECT_TRUE(SettingsNavigator::shared().showSettingsWindow(QStringLiteral("feedback")));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(pendingWhenShown, QStringLiteral("feedback")) << "the pane is asked for before the window shows";
        delegate.showSettingsWindow();
        EXPECT_EQ(shown, 2);
    }
    // The delegate is gone: nothing is left to open the window.
    EXPECT_FALSE(SettingsNavigator::shared().showSettingsWindow());
    EXPECT_EQ(shown, 2);
}

} // namespace
} // namespace palvo
