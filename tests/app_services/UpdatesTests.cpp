/*
 * Follows an update check from the stored settings to the alert the user sees. The first tests put
 * a counting updater behind AppUpdateService and compare the writes it receives with the values
 * the service publishes. The appcast test hands feed text straight to newestAppcastRelease. The
 * remaining tests run AppcastUpdater against local HTTP stubs: it takes the feed address from
 * UserDefaults, fetches the feed and reports through the simulated desktop. A fetch finishes only
 * while events are processed, so these tests wait with processUntil before they look at the
 * alerts.
 */
#include "app/services/AppUpdateService.h"
#include "app/services/AppcastUpdater.h"
#include "foundation/UserDefaults.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/support/HttpStub.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/StreamingHttpStub.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

// An updater that keeps its values and counts the writes it receives.
class CountingUpdater final : public SoftwareUpdater {
public:
    bool checks = true, downloads = false;
    double interval = 86400;
    int writes = 0;
    std::function<void()> observer;
    bool canCheckForUpdates() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return checks; }
    // The order inside the comma expression matters: the value is stored and counted before
    // report() runs, so an observer that reads the updater back sees the new state.
    void setAutomaticallyChecksForUpdates(bool value) override { checks = value, ++writes, report(); }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool value) override { downloads = value, ++writes, report(); }
    double updateCheckInterval() const override { return interval; }
    void setUpdateCheckInterval(double value) override { interval = value, ++writes, report(); }
    // There is room for one observer; a second call replaces the first. The returned token holds a
    // plain this pointer, so it may be cancelled only while the updater is alive.
    Cancellable observeChanges(std::function<void()> handler) override
    {
        observer = std::move(handler);
        return Cancellable([this] { observer = nullptr; });
    }
    void checkForUpdates() override {}
    void checkForUpdatesInBackground() override {}

private:
    // The updater reports its own changes back, as a real one does.
    void report()
    {
        // The observer is empty before anyone subscribes and again after the token is cancelled.
        // Calling an empty std::function throws, hence the check.
        if (observer)
            observer();
    }
};

TEST(AppUpdateService, WritesAChangeIntoTheUpdaterOnceAndFollowsWhatTheUpdaterReports)
{
    // The test keeps its own pointer to the updater it installs, so it can read the counter and
    // change fields behind the service's back.
    auto updater = std::make_shared<CountingUpdater>();
    Platform::install<SoftwareUpdater>(updater);
    AppUpdateService& service = AppUpdateService::shared();
    EXPECT_TRUE(service.automaticallyChecksForUpdates().get());

    // The updater calls its observer from inside this setter. A service that answered that report
    // with another write would push the count past 1.
    service.setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(updater->writes, 1);
    EXPECT_FALSE(updater->checks);
    service.setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(updater->writes, 1) << "the same value again writes nothing";
    // 3600 differs from the initial 86400, so this is a real change and the count goes from 1 to
    // 2.
    service.setUpdateCheckInterval(3600);
    EXPECT_EQ(updater->interval, 3600);
    EXPECT_EQ(updater->writes, 2);

    // A change made by the updater itself reaches the published value without a write.
    updater->downloads = true;
    // Setting the field directly skips the setter, so nothing is counted or reported until the
    // observer is called by hand. The call also proves that the service has subscribed, as an
    // empty function would throw here.
    updater->observer();
    EXPECT_TRUE(service.automaticallyDownloadsUpdates().get());
    EXPECT_EQ(updater->writes, 2);
}

TEST(AppUpdateService, NamesTheIntervals)
{
    // The named intervals are matched by their exact number of seconds. Monthly is a twelfth of
    // 365.25 days: 31557600 / 12 = 2629800. Values without a name, zero included, come out as
    // Custom.
    const std::pair<double, const char*> cases[] = { { 3600, "Hourly" }, { 86400, "Daily" }, { 604800, "Weekly" }, { 2629800, "Monthly" },
        { 1800, "Custom" }, { 0, "Custom" } };
    for (const auto& [seconds, name] : cases)
        EXPECT_EQ(AppUpdateService::intervalName(seconds), name) << seconds;
}

TEST(AppUpdateService, WithoutAnUpdaterNothingCanBeChecked)
{
    // No updater is installed in this test, so it depends on the one from the first test being
    // gone.
    AppUpdateService& service = AppUpdateService::shared();
    EXPECT_FALSE(service.canCheckForUpdates().get());
    service.checkForUpdates(); // nothing to ask; must not crash
}

TEST(Appcast, TheNewestItemWinsWhereverItsVersionIsWritten)
{
    // 1.10.0 must beat 1.2.0 although it sorts lower as text, so versions are compared part by
    // part as numbers. An item's link element goes before its enclosure address, which is used
    // when there is no link. An address with a refused scheme empties the link but keeps the
    // release, so 3.0 is still found. A title does not count as a version, and a feed with a
    // mismatched tag gives no release even though 1.0 was readable before the error.
    const struct {
        const char* name;
        QByteArray feed;
        const char* version; // empty: none
        const char* link;
    } cases[] = {
        { "EnclosureAttributes",
            R"(<rss xmlns:u="http://example.com/u"><channel>
               <item><title>1.2</title><enclosure url="https://example.com/1.2.zip" u:shortVersionString="1.2.0" u:version="120"/></item>
               <item><title>1.10</title><link>https://example.com/releases/1.10</link><enclosure url="https://example.com/1.10.zip" u:shortVersionString="1.10.0"/></item>
               </channel></rss>)",
            "1.10.0", "https://example.com/releases/1.10" },
        { "Elements",
            R"(<rss xmlns:u="http://example.com/u"><channel><item><u:shortVersionString>2.0.1</u:shortVersionString><enclosure url="https://example.com/a.zip"/></item></channel></rss>)",
            "2.0.1", "https://example.com/a.zip" },
        { "UnsafeLinkIsDropped",
            R"(<rss><channel><item><version>3.0</version><link>javascript:alert(1)</link><enclosure url="file:///etc/passwd"/></item></channel></rss>)",
            "3.0", "" },
        { "NoVersion", R"(<rss><channel><item><title>x</title></item></channel></rss>)", "", "" },
        { "Broken", R"(<rss><channel><item><version>1.0</item>)", "", "" },
    };
    for (const auto& c : cases) {
        QString error;
        const auto newest = newestAppcastRelease(c.feed, &error);
        // A missing release is turned into an empty string, so one comparison serves the rows with
        // a release and those without.
        EXPECT_EQ(newest ? newest->displayVersion : QString(), QString::fromLatin1(c.version)) << c.name;
        EXPECT_EQ(newest ? newest->link.toString() : QString(), QString::fromLatin1(c.link)) << c.name;
    }
}

// Gives each test a simulated desktop installed before its body runs. The tests read the first
// alert by position, so they need a desktop that has shown none yet.
class AppcastUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { desktop = SimDesktopBuilder().install(); }
    std::shared_ptr<SimDesktop> desktop;
};

TEST_F(AppcastUpdaterTest, ChecksNothingWithoutAFeedAddress)
{
    AppcastUpdater updater(QStringLiteral("1.0.0"));
    EXPECT_FALSE(updater.canCheckForUpdates());
    // In turn: nothing, only blanks, a scheme other than HTTP, text without a scheme, and a local
    // file. The updater already exists when each address is stored, so it has to read the setting
    // anew at every question.
    for (const char* address : { "", "   ", "ftp://example.com/appcast.xml", "not a url", "file:///tmp/appcast.xml" }) {
        UserDefaults::standard().set(AppcastUpdater::feedURLKey, PlistValue(QString::fromLatin1(address)));
        EXPECT_FALSE(updater.canCheckForUpdates()) << address;
    }
    UserDefaults::standard().set(AppcastUpdater::feedURLKey, PlistValue(QStringLiteral("https://example.com/releases/appcast.xml")));
    EXPECT_TRUE(updater.canCheckForUpdates());
}

TEST_F(AppcastUpdaterTest, TellsTheUserAboutANewerVersionAndOpensItsPage)
{
    test::HttpStub feed(test::HttpStub::response(200,
        R"(<rss><channel><item><version>1.4.0</version><link>https://example.com/download</link></item></channel></rss>)", "application/xml"));
    UserDefaults::standard().set(AppcastUpdater::feedURLKey, PlistValue(feed.url("/releases/appcast.xml").toString()));
    // 1.4.0 is newer than 1.3.9 because the second part decides, 4 against 3, before the 9 is
    // looked at.
    AppcastUpdater updater(QStringLiteral("1.3.9"));
    // The answer is queued before the check starts, so it is ready when the alert appears. Answer
    // 0 is the one that leads to the openURL request below.
    desktop->answerNextAlert(0);
    updater.checkForUpdatesInBackground();
    EXPECT_FALSE(updater.canCheckForUpdates()) << "one check at a time";
    ASSERT_TRUE(test::processUntil([&] { return !desktop->alertsShown().isEmpty(); }));
    EXPECT_EQ(desktop->alertsShown().first().messageText, "A new version of Palvo is available");
    EXPECT_EQ(desktop->alertsShown().first().informativeText, "Palvo 1.4.0 is available; you have 1.3.9.");
    EXPECT_TRUE(desktop->requests().contains("openURL https://example.com/download"));
    EXPECT_TRUE(updater.canCheckForUpdates());
}

TEST_F(AppcastUpdaterTest, ABackgroundCheckStaysQuietWhenUpToDateAndTheUsersCheckSaysSo)
{
    test::HttpStub feed(test::HttpStub::response(200, R"(<rss><channel><item><version>1.3.9</version></item></channel></rss>)"));
    UserDefaults::standard().set(AppcastUpdater::feedURLKey, PlistValue(feed.url().toString()));
    AppcastUpdater updater(QStringLiteral("1.3.9"));
    updater.checkForUpdatesInBackground();
    // Waiting for the request alone would stop while the answer is still on its way. The updater
    // becomes available again when the check is over, and only then does an empty alert list prove
    // anything.
    ASSERT_TRUE(test::processUntil([&] { return feed.requests() == 1 && updater.canCheckForUpdates(); }));
    EXPECT_TRUE(desktop->alertsShown().isEmpty());

    // The feed and the result are the same as before; what differs is that the user asked, so the
    // result is shown.
    updater.checkForUpdates();
    ASSERT_TRUE(test::processUntil([&] { return !desktop->alertsShown().isEmpty(); }));
    EXPECT_EQ(desktop->alertsShown().first().messageText, "You're up to date");
}

TEST_F(AppcastUpdaterTest, AFeedTooLargeOrStillDrippingAtTheDeadlineFailsTheCheck)
{
    // Version 9.0 is newer than the installed 1.0, so a feed that slipped through would announce
    // an update instead of a failure.
    const QByteArray feed = R"(<rss><channel><item><version>9.0</version></item></channel></rss>)";
    // The padding alone is as long as the limit, so together with the feed it goes over. White
    // space after the root element is valid XML, which leaves size as the only reason to refuse
    // it.
    test::HttpStub padded(test::HttpStub::response(200, feed + QByteArray(AppcastUpdater::maximumFeedBytes, ' ')));
    // A byte every 20 ms: never idle for the transfer time-out.
    test::StreamingHttpStub dripping(test::StreamingHttpStub::okHead("application/xml"), " ", 20);
    const struct {
        const char* label;
        QUrl address;
        const test::StreamingHttpStub* drip;
        const char* reason;
    } cases[] = {
        { "too large", padded.url(), nullptr, "The update feed is too large." },
        { "dripping", dripping.address(), &dripping, "The update feed did not arrive within 30 seconds." },
    };
    for (const auto& c : cases) {
        // Alerts pile up on the one desktop across the rows. The old count is also the index of
        // the next alert: 0 for the first row, 1 for the second.
        const qsizetype before = desktop->alertsShown().size();
        UserDefaults::standard().set(AppcastUpdater::feedURLKey, PlistValue(c.address.toString()));
        AppcastUpdater updater(QStringLiteral("1.0"));
        updater.checkForUpdates();
        bool deadlinePassed = false;
        ASSERT_TRUE(test::processUntil([&] {
            // The clock is moved only after a body byte has gone out, so the deadline strikes in
            // the middle of a transfer. The flag keeps it to one move, however often the condition
            // is evaluated.
            if (c.drip && !deadlinePassed && c.drip->bodyBytesSent() > 0) {
                deadlinePassed = true;
                test::advance(AppcastUpdater::checkDeadline);
            }
            return desktop->alertsShown().size() > before;
        })) << c.label;
        EXPECT_EQ(desktop->alertsShown().at(before).messageText, "Update check failed") << c.label;
        EXPECT_EQ(desktop->alertsShown().at(before).informativeText, c.reason) << c.label;
        EXPECT_TRUE(updater.canCheckForUpdates()) << c.label << ": a later check can start";
    }
    // The same padded bytes go directly to the reader, which shows that the limit belongs to the
    // updater's download and not to the parsing.
    EXPECT_TRUE(newestAppcastRelease(feed + QByteArray(AppcastUpdater::maximumFeedBytes, ' '))) << "the padded feed itself reads";
}

TEST_F(AppcastUpdaterTest, AFailedCheckIsShownOnlyToTheUserWhoAskedForIt)
{
    test::HttpStub feed(test::HttpStub::response(404, "gone"));
    UserDefaults::standard().set(AppcastUpdater::feedURLKey, PlistValue(feed.url().toString()));
    AppcastUpdater updater(QStringLiteral("1.0"));
    // An HTTP error must end as a failed check and not be mistaken for a feed without news.
    updater.checkForUpdates();
    ASSERT_TRUE(test::processUntil([&] { return !desktop->alertsShown().isEmpty(); }));
    EXPECT_EQ(desktop->alertsShown().first().messageText, "Update check failed");
}

} // namespace
