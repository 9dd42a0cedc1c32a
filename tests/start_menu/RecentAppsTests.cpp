/*
 * Runs RecentAppsService against a simulated desktop, from the first seeding to reordering and the
 * size cap. The service is a shared instance created on first use, so each test installs its
 * desktop, and any stored list it needs, before the first call to recent(). The list in memory is
 * read with recent() and the saved copy with stored(); comparing the two catches a change that
 * reaches only one of them.
 */
#include "foundation/Shared.h"
#include "foundation/UserDefaults.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "start_menu/RecentAppsService.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

const QString kKey = RecentAppsService::defaultsKey;

// The marker tells a missing key from a stored empty list.
QStringList stored() { return UserDefaults::standard().stringList(kKey).value_or(QStringList { "<absent>" }); }

void store(const QStringList& list)
{
    PlistValue::Array array;
    for (const QString& s : list)
        array.emplace_back(s);
    UserDefaults::standard().set(kKey, PlistValue(std::move(array)));
}

QStringList recent() { return RecentAppsService::shared().recentBundleIdentifiers().get(); }

TEST(RecentApps, SeedsFromTheRunningApplicationsWithoutItselfAndStoresTheSeed)
{
    SimDesktopBuilder().withoutSystemDock()
        .mainBundleIdentifier(QStringLiteral("verinalt.Palvo"))
        .app("com.apple.Safari", "Safari")
        .app("com.apple.mail", "Mail")
        .anotherInstance()
        .install();
    // Safari, Mail and Mail's second instance make three; Palvo itself is left out.
    EXPECT_EQ(recent().size(), 3);
    EXPECT_EQ(recent().front(), "com.apple.Safari");
    EXPECT_EQ(recent().count("com.apple.mail"), 2) << "repeated identifiers are kept as they come";
    EXPECT_FALSE(recent().contains("verinalt.Palvo"));
    EXPECT_EQ(stored(), recent());
}

TEST(RecentApps, NothingButItselfRunningLeavesTheListEmptyAndUnstored)
{
    SimDesktopBuilder().withoutSystemDock().mainBundleIdentifier(QStringLiteral("verinalt.Palvo")).install();
    EXPECT_TRUE(recent().isEmpty());
    // The key stays missing rather than holding an empty list, so a later start finds nothing
    // stored and can still seed.
    EXPECT_EQ(stored(), QStringList { "<absent>" });
}

TEST(RecentApps, AStoredListIsKeptAndAMalformedOneLeadsToSeeding)
{
    SimDesktopBuilder().withoutSystemDock().app("com.apple.Safari", "Safari").install();
    store({ "com.apple.Notes" });
    EXPECT_EQ(recent(), QStringList { "com.apple.Notes" }) << "no seeding over a stored list";

    // Drops the shared service so that the next recent() builds a new one from the defaults; the
    // old one would go on answering with Notes.
    SharedInstances::resetForTesting();
    UserDefaults::standard().set(kKey, PlistValue(QStringLiteral("not a list")));
    EXPECT_EQ(recent(), QStringList { "com.apple.Safari" });
}

TEST(RecentApps, ActivationsMoveToTheFrontCapAt32AndSkipItself)
{
    auto desktop = SimDesktopBuilder().withoutSystemDock()
                       .mainBundleIdentifier(QStringLiteral("verinalt.Palvo"))
                       .app("a", "A")
                       .app("b", "B")
                       .app("c", "C")
                       .install();
    store({ "a", "b", "c" });
    // The service has to exist before the activation below, which reaches it through the desktop
    // and not through recordActivation.
    RecentAppsService& service = RecentAppsService::shared();

    desktop->activate(*desktop->pidOf("b"));
    runUntilIdle();
    EXPECT_EQ(recent(), (QStringList { "b", "a", "c" }));
    EXPECT_EQ(stored(), recent());

    // Already first: nothing is published or written.
    int published = 0;
    auto token = service.recentBundleIdentifiers().publisher().sink([&](const QStringList&) { ++published; });
    // Discards a value that may be delivered on subscribing.
    published = 0;
    // Written behind the service's back: if it saved its list again, the sentinel would be gone.
    store({ "sentinel" });
    service.recordActivation("b");
    EXPECT_EQ(published, 0);
    EXPECT_EQ(stored(), QStringList { "sentinel" });

    service.recordActivation("verinalt.Palvo");
    service.recordActivation("");
    EXPECT_EQ(recent(), (QStringList { "b", "a", "c" }));

    for (int i = 0; i < 40; ++i)
        service.recordActivation(QStringLiteral("app%1").arg(i));
    // Of app0 to app39 the newest 32 remain, app39 down to app8. The eight oldest and the earlier
    // b, a, c fall off the end.
    ASSERT_EQ(recent().size(), 32);
    EXPECT_EQ(recent().front(), "app39");
    EXPECT_EQ(recent().back(), "app8");
}

TEST(RecentApps, ASeededDuplicateCollapsesOnItsNextActivation)
{
    SimDesktopBuilder().withoutSystemDock().app("m", "Mail").anotherInstance().app("s", "Safari").install();
    ASSERT_EQ(recent().count("m"), 2);
    // Safari goes first so that m is no longer at the front, where recording it would change
    // nothing. From s, m, m the next call removes both copies and puts one in front.
    RecentAppsService::shared().recordActivation("s");
    RecentAppsService::shared().recordActivation("m");
    EXPECT_EQ(recent(), (QStringList { "m", "s" }));
}

} // namespace
