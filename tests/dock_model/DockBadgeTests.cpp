/*
 * Drives the badge service against a simulated desktop and a simulated clock. A test sets up
 * applications and Dock items, starts polling or refreshes once, then changes labels, permissions
 * or the Dock process and advances the time to the next poll. The service reads the labels of the
 * system Dock through Accessibility and publishes them as a map from bundle identifier to text.
 * Two helpers watch it from outside: one counts Accessibility calls, the other records each
 * assignment of the map, so tests can also prove that nothing was asked or published.
 */
#include "dock_model/DockBadgeService.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace palvo;
using palvo::test::advance;
using palvo::test::runLoop;

namespace {

using Badges = QHash<QString, QString>;

// Forwards to the simulated desktop's Accessibility and counts what the badgeService asked.
class CountingAccessibility final : public Accessibility {
public:
    explicit CountingAccessibility(std::shared_ptr<Accessibility> inner) : inner_(std::move(inner)) {}

    // Counts single and ranged reads together; writes, actions and observers are forwarded without
    // being counted.
    int attributeReads = 0;
    int applicationElements = 0;

    bool isProcessTrusted() const override { return inner_->isProcessTrusted(); }
    void setMessagingTimeout(double seconds) override { inner_->setMessagingTimeout(seconds); }
    AXElement applicationElement(std::int32_t pid) const override
    {
        // The interface makes this method const, so the counter is reached through a cast. That is
        // allowed because countAccessibility() creates the object as non-const.
        ++const_cast<CountingAccessibility*>(this)->applicationElements;
        return inner_->applicationElement(pid);
    }
    AXAttributeResult copyAttributeValue(const AXElement& element, const QString& attribute) const override
    {
        ++const_cast<CountingAccessibility*>(this)->attributeReads;
        return inner_->copyAttributeValue(element, attribute);
    }
    AXAttributeResult copyAttributeValues(const AXElement& element, const QString& attribute, int index, int maxValues) const override
    {
        ++const_cast<CountingAccessibility*>(this)->attributeReads;
        return inner_->copyAttributeValues(element, attribute, index, maxValues);
    }
    AXError setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value) override
    {
        return inner_->setAttributeValue(element, attribute, value);
    }
    AXError performAction(const AXElement& element, const QString& action) override { return inner_->performAction(element, action); }
    std::optional<std::uint32_t> windowServerNumber(const AXElement& element) const override { return inner_->windowServerNumber(element); }
    std::shared_ptr<AXObserver> createObserver(std::int32_t pid, AXObserverCallback callback) override
    {
        return inner_->createObserver(pid, std::move(callback));
    }

private:
    std::shared_ptr<Accessibility> inner_;
};

// Wraps whichever Accessibility is installed at the moment of the call, so it must come after the
// desktop's install() and before the polling that is to be counted. The old instance is looked up
// before the new one is installed, so the wrapper forwards to it and not to itself.
std::shared_ptr<CountingAccessibility> countAccessibility()
{
    auto counting = std::make_shared<CountingAccessibility>(Platform::find<Accessibility>());
    Platform::install<Accessibility>(counting);
    return counting;
}

// Every assignment of the badges after subscribing, equal ones too.
struct BadgeAssignments {
    // dropFirst() skips the value that is current when subscribing, so only later assignments are
    // kept. The callback holds this, so the recorder must stay where it was built and not be
    // copied or moved.
    BadgeAssignments()
        : token(DockBadgeService::shared().badgesByBundleID().publisher().dropFirst().sink([this](const Badges& value) { values.push_back(value); }))
    {
    }
    // Declared before the token, so that the vector exists before the subscription starts and is
    // destroyed after the token.
    std::vector<Badges> values;
    Cancellable token;
};

DockBadgeService& badgeService() { return DockBadgeService::shared(); }
const Badges& badges() { return badgeService().badgesByBundleID().get(); }

// A system Dock entry whose record names one identifier and whose URL leads elsewhere.
PlistValue badgeDockEntry(const QString& recordedIdentifier, const QString& url)
{
    // The label is set under the recorded identifier, while the service publishes it under the
    // identifier of the bundle at the URL. Two entries can therefore carry different labels and
    // still end up under one key.
    PlistValue::Dictionary fileData;
    fileData.emplace(QStringLiteral("_CFURLString"), PlistValue(url));
    PlistValue::Dictionary tileData;
    tileData.emplace(QStringLiteral("bundle-identifier"), PlistValue(recordedIdentifier));
    tileData.emplace(QStringLiteral("file-data"), PlistValue(std::move(fileData)));
    PlistValue::Dictionary tile;
    tile.emplace(QStringLiteral("tile-type"), PlistValue(QStringLiteral("file-tile")));
    tile.emplace(QStringLiteral("tile-data"), PlistValue(std::move(tileData)));
    return PlistValue(std::move(tile));
}

} // namespace

TEST(DockBadgeService, PublishesTrimmedLabelsOfItemsWithABundleIdentifier)
{
    // A mail application labelled " 12\n", a browser without a label, a pinned notes
    // application labelled only with blanks, and a folder stack labelled 3 whose path
    // holds no bundle (and the Trash, which has no URL).
    auto desktop = SimDesktopBuilder()
                       .app("com.example.mail", "Mail").badge(" 12\n")
                       .app("com.example.browser", "Browser")
                       .installedApp("com.example.notes", "Notes")
                       .systemDockItems({ "com.example.mail", "com.example.notes", "com.example.browser" },
                           { SimDockFolder { "/Users/me/Downloads", "Downloads" } })
                       .folderBadge("/Users/me/Downloads", "3")
                       .install();
    // Blanks alone trim to an empty text, which counts as no badge and leaves no entry in the map.
    desktop->setBadge("com.example.notes", " \t\n ");
    desktop->setBadge("trash", "7");

    badgeService().refreshBadges();

    // Only mail is left of five items: the browser has no label, the notes label is blank, and the
    // folder and the Trash have labels but no bundle identifier to publish them under.
    EXPECT_EQ(badges(), (Badges { { "com.example.mail", "12" } }));
    EXPECT_EQ(badgeService().badge("com.example.mail"), QStringLiteral("12"));
    EXPECT_EQ(badgeService().badge("com.example.browser"), std::nullopt);
}

TEST(DockBadgeService, TheLaterOfTwoItemsWithTheSameBundleWins)
{
    // Both Dock items lead to the mail application's bundle.
    auto desktop = SimDesktopBuilder()
                       .installedApp("com.example.mail", "Mail")
                       .systemDockPreference("persistent-apps",
                           PlistValue(PlistValue::Array { badgeDockEntry("first", "file:///Applications/Mail.app/"),
                               badgeDockEntry("second", "file:///Applications/Mail.app/") }))
                       .install();
    desktop->setBadge("first", "1");
    desktop->setBadge("second", "2");

    badgeService().refreshBadges();

    EXPECT_EQ(badges(), (Badges { { "com.example.mail", "2" } }));
}

TEST(DockBadgeService, PollsEveryTwoSecondsAndPublishesOnlyChanges)
{
    auto desktop = SimDesktopBuilder().app("com.example.mail", "Mail").badge("1").install();
    // Subscribed before polling starts, so the result of the first, immediate poll is recorded
    // too.
    BadgeAssignments assignments;

    badgeService().startPolling();
    badgeService().startPolling();
    EXPECT_TRUE(badgeService().isPolling());
    EXPECT_EQ(runLoop().pendingTimers(), 1u) << "one poll timer, whatever the number of starts";
    EXPECT_EQ(badges(), (Badges { { "com.example.mail", "1" } })) << "the first poll runs at once";

    desktop->setBadge("com.example.mail", "2");
    // The first poll ran at 0 s and the next is due at 2 s, so at 1.9 s the old label must still
    // show.
    advance(1.9);
    EXPECT_EQ(badges().value("com.example.mail"), QStringLiteral("1"));
    advance(0.1);
    EXPECT_EQ(badges().value("com.example.mail"), QStringLiteral("2"));

    advance(10); // five polls with nothing new
    desktop->setBadge("com.example.mail", {});
    advance(2);
    // Eight polls ran in all, at 0 s and then every 2 s up to 14 s, but only the three that found
    // a change assigned the map.
    EXPECT_EQ(assignments.values, (std::vector<Badges> { { { "com.example.mail", "1" } }, { { "com.example.mail", "2" } }, {} }));
}

TEST(DockBadgeService, WithdrawnAccessibilityClearsOnceAndReadsNothing)
{
    auto desktop = SimDesktopBuilder().app("com.example.mail", "Mail").badge("4").install();
    auto accessibility = countAccessibility();
    badgeService().startPolling();
    ASSERT_FALSE(badges().isEmpty());
    // Subscribed after the first poll, so the map with "4" is the skipped first value and only the
    // clearing is recorded.
    BadgeAssignments assignments;

    desktop->setPermission(Permission::accessibility, PermissionStatus::denied);
    // Taken between the withdrawal and the next poll, so any read by a later poll would show up as
    // a difference.
    const int readsBefore = accessibility->attributeReads;
    advance(2);
    EXPECT_TRUE(badges().isEmpty());
    advance(20);
    EXPECT_EQ(assignments.values, (std::vector<Badges> { {} })) << "cleared once";
    EXPECT_EQ(accessibility->attributeReads, readsBefore) << "no Accessibility call without the permission";
    // The timer keeps running without the permission; that is how the service notices at a later
    // poll that access was granted again.
    EXPECT_EQ(runLoop().pendingTimers(), 1u);

    desktop->setPermission(Permission::accessibility, PermissionStatus::granted);
    advance(2);
    EXPECT_EQ(badges(), (Badges { { "com.example.mail", "4" } }));
}

TEST(DockBadgeService, WithoutAccessibilityFromTheStartNothingIsAsked)
{
    SimDesktopBuilder().app("com.example.mail", "Mail").badge("4").accessibility(PermissionStatus::notDetermined).install();
    auto accessibility = countAccessibility();
    BadgeAssignments assignments;

    badgeService().startPolling();
    advance(6);

    // The map was empty already, so the polls without permission have nothing to clear and assign
    // nothing.
    EXPECT_TRUE(assignments.values.empty());
    EXPECT_EQ(accessibility->attributeReads, 0);
    EXPECT_EQ(accessibility->applicationElements, 0);
}

TEST(DockBadgeService, AQuitSystemDockKeepsTheLastBadges)
{
    auto desktop = SimDesktopBuilder().app("com.example.mail", "Mail").badge("5").install();
    desktop->setSystemDockRelaunchDelay(5);
    badgeService().startPolling();

    // The Dock stays away for 5 s, so the polls at 2 s and 4 s find no process. That is treated as
    // a passing state: the old "5" stays, and the new label is not seen yet.
    desktop->terminate(*desktop->systemDockPid());
    desktop->setBadge("com.example.mail", "6");
    advance(4);
    EXPECT_EQ(badges(), (Badges { { "com.example.mail", "5" } }));

    advance(2); // the Dock is back (after 5 s) by the poll at 6 s
    EXPECT_EQ(badges(), (Badges { { "com.example.mail", "6" } }));
}

TEST(DockBadgeService, AnUnreadableItemListClearsTheBadges)
{
    auto desktop = SimDesktopBuilder().app("com.example.mail", "Mail").badge("5").install();
    badgeService().startPolling();
    ASSERT_FALSE(badges().isEmpty());

    // Unlike after a quit, the process is still there but its items cannot be read. Here the old
    // badges are dropped at the next poll and not kept.
    desktop->setProcessUnresponsive(*desktop->systemDockPid(), true);
    advance(2);

    EXPECT_TRUE(badges().isEmpty());
}

TEST(DockBadgeService, ABundleFoundWithoutIdentifierStaysSkippedForTheRun)
{
    auto desktop = SimDesktopBuilder()
                       .systemDockItems({}, { SimDockFolder { "/Users/me/Tools.app", "Tools" } })
                       .folderBadge("/Users/me/Tools.app", "9")
                       .install();
    // The first poll finds a bundle path without an identifier and remembers that result.
    badgeService().startPolling();
    ASSERT_TRUE(badges().isEmpty());

    // The bundle at the path gains an identifier; it is not looked up again.
    SimAppSetup tools;
    tools.bundleIdentifier = QStringLiteral("com.example.tools");
    tools.name = QStringLiteral("Tools");
    tools.bundleURL = QUrl::fromLocalFile("/Users/me/Tools.app");
    desktop->installApplication(tools);
    // Proves that a fresh lookup would now succeed, so the empty map after two more polls can only
    // come from the remembered result.
    ASSERT_EQ(Platform::get<Workspace>().bundleIdentifierForBundle(QUrl::fromLocalFile("/Users/me/Tools.app/")), QStringLiteral("com.example.tools"));
    advance(4);

    EXPECT_TRUE(badges().isEmpty());
}
