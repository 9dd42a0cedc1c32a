/*
 * Opens the same page on a desktop with a Workspace and on one without. The result of openWebPage
 * and the alerts the desktop recorded must agree: success brings no alert, and failure brings one
 * that names the site.
 */
#include "platform/Platform.h"
#include "platform/WebPages.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// A page the desktop can open goes to its browser; one it cannot says what is missing.
TEST(WebPages, APageNobodyCanOpenSaysThatNoBrowserIsInstalled)
{
    const QUrl page(QStringLiteral("https://www.example.com/weather"));
    for (bool browser : { true, false }) {
        Platform::resetForTesting();
        const auto desktop = SimDesktopBuilder().install();
        // Has to come after the desktop is installed, because that puts a Workspace of its own in
        // place.
        if (!browser)
            Platform::install<Workspace>(nullptr);
        EXPECT_EQ(openWebPage(page), browser);
        test::runUntilIdle();
        if (browser) {
            EXPECT_TRUE(desktop->alertsShown().isEmpty());
            continue;
        }
        ASSERT_EQ(desktop->alertsShown().size(), 1);
        EXPECT_EQ(desktop->alertsShown().first().messageText, "No web browser is installed");
        EXPECT_TRUE(desktop->alertsShown().first().informativeText.contains(QStringLiteral("www.example.com")));
        EXPECT_EQ(desktop->alertsShown().first().buttons, QStringList { "OK" });
    }
}

} // namespace
