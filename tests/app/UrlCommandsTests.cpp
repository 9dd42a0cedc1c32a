/*
 * Sends URL requests through the command handler in a simulated world and checks what they do to
 * services, preferences and alerts. The fixture pairs a request with a run of the main queue,
 * because alerts appear only after the handler has returned. Plain tests cover the step before,
 * turning program arguments into URLs, and the registration that makes the desktop hand such URLs
 * to Palvo, with its files kept in a temporary folder. The last test swaps in alerts that run the
 * queue while one is open, so that requests arriving in the middle of an alert can be checked too.
 */
#include "app/UrlCommands.h"
#include "app/UrlRequest.h"
#include "app/UrlSchemeRegistration.h"
#include "foundation/Log.h"
#include "launchpad/LaunchpadOverlayService.h"
#include "platform/Alerts.h"
#include "platform/Platform.h"
#include "profiles/ProfileService.h"
#include "settings_store/PalvoPreferences.h"
#include "start_menu/StartMenuService.h"
#include "tests/app/AppTestWorld.h"
#include "tests/support/TestFiles.h"
#include "widget_plugins/MarketplaceClient.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

using namespace palvo;
using namespace palvo::test;

namespace {

class UrlWorld : public AppWorld {
protected:
    void SetUp() override
    {
        // The world goes in before the handler is made. The host's two callbacks just count, so a
        // test can tell that settings or a restart was asked for without either happening.
        installWorld();
        commands = std::make_unique<UrlCommands>(UrlCommands::Host { [this] { ++settingsOpened; }, [this] { ++restarts; } });
    }
    // Alerts wait for the request's handler to return: the turn after it shows them.
    void open(const QString& url)
    {
        commands->openURLs({ QUrl(url) });
        runUntilIdle();
    }
    std::unique_ptr<UrlCommands> commands;
    int settingsOpened = 0;
    int restarts = 0;
};

TEST_F(UrlWorld, TheLaunchpadAndStartMenuFollowTheirPaths)
{
    LaunchpadOverlayService& launchpad = LaunchpadOverlayService::shared();
    StartMenuService& startMenu = StartMenuService::shared();
    const struct {
        const char* url;
        bool launchpadAfter;
        bool startMenuAfter;
    } steps[] = {
        { "palvo://LAUNCHPAD/SHOW", true, false },
        { "palvo://launchpad/show", true, false },
        { "palvo://launchpad/show/", false, false }, // not "/show": toggles
        { "palvo://launchpad", true, false },
        { "palvo://launchpad/dismiss", false, false },
        { "palvo://start-menu/present", false, true },
        { "palvo://start-menu/toggle", false, false },
        { "palvo://start-menu", false, true },
        { "palvo://Start-Menu/HIDE", false, false },
        { "palvo://nothing/show", false, false },
        { "palvo:launchpad", false, false }, // no host: nothing
    };
    for (const auto& step : steps) {
        open(step.url);
        // Both services are checked after every step, so a command that also moved the other one
        // would fail here.
        EXPECT_EQ(launchpad.isPresented().get(), step.launchpadAfter) << step.url;
        EXPECT_EQ(startMenu.isPresented().get(), step.startMenuAfter) << step.url;
    }
    // Both flags are set directly, to give dismiss an open menu and an open list to close.
    startMenu.open();
    startMenu.setShowsAllApps(true);
    open("palvo://start-menu/dismiss");
    EXPECT_FALSE(startMenu.showsAllApps().get()) << "dismiss also hides the all-applications list";
}

TEST_F(UrlWorld, TheDockCommandShowsHidesAndFlipsAutohide)
{
    auto& autohides = PalvoPreferences::shared().autohidesWindow;
    // `hide` turns autohide on and `show` turns it off, and sending either twice changes nothing
    // more. The bare command and `toggle` flip it: from false to true, then back to false.
    const std::pair<const char*, bool> steps[] = { { "palvo://dock/hide", true }, { "palvo://dock/hide", true }, { "palvo://dock/show", false },
        { "palvo://dock/show", false }, { "palvo://dock", true }, { "palvo://dock/toggle", false } };
    for (const auto& [url, after] : steps) {
        open(url);
        EXPECT_EQ(autohides.peek(), after) << url;
    }
}

TEST_F(UrlWorld, TheProfileCommandPicksByIdNameOrPosition)
{
    ProfileService& profiles = ProfileService::shared();
    // The profile the world starts with. The two created below follow it, so the order is first,
    // b, c, and stepping wraps at both ends: previous from first gives c, next from c gives first.
    const DockProfile first = profiles.profiles.peek().front();
    const DockProfile b = profiles.createProfile("b", "star");
    const DockProfile c = profiles.createProfile("Home", "house");
    profiles.activateProfile(first.id);
    // The active profile is set anew for every row, so these rows do not depend on one another. An
    // id in the query wins over the step: `next?id=` with c's id goes from first straight to c,
    // where a plain next would give b. An unknown id falls back to the step. Names match whatever
    // their case, and an empty or unknown name leaves the active profile alone.
    const struct {
        QString url;
        QString activeBefore;
        QString activeAfter;
    } cases[] = {
        { "palvo://profile/previous", first.id, c.id },
        { "palvo://profile/prev", b.id, first.id },
        { "palvo://profile/next", first.id, b.id },
        { "palvo://profile/next", c.id, first.id },
        { "palvo://profile/next?id=" + c.id, first.id, c.id },
        { "palvo://profile/next?id=unknown", first.id, b.id },
        { "palvo://profile?name=HOME", first.id, c.id },
        { "palvo://profile/HOME", first.id, c.id },
        { "palvo://profile/", b.id, b.id },
        { "palvo://profile/nobody", b.id, b.id },
    };
    for (const auto& step : cases) {
        profiles.activateProfile(step.activeBefore);
        open(step.url);
        EXPECT_EQ(profiles.activeProfileID.peek(), step.activeAfter) << step.url.toStdString();
    }
    // An active profile that names no profile counts as the first.
    profiles.activeProfileID.set("gone");
    // The unknown id counts as position 0, so next lands on position 1, which is b.
    open("palvo://profile/next");
    EXPECT_EQ(profiles.activeProfileID.peek(), b.id);
}

TEST_F(UrlWorld, AnInstallLinkWithoutAnHttpsUrlIsRefusedWithItsAlert)
{
    // In turn: no url at all, plain http, an empty url, text that is no URL, and a local file. All
    // must end in the same alert.
    for (const char* link : { "palvo://install-widget", "palvo://install-widget?url=http://example.com/w.zip",
             "palvo://install-widget?url=", "palvo://install-widget?url=not%20a%20url", "palvo://install-widget?url=file:///etc/passwd" }) {
        // Alerts add up over the loop, so the count is compared with the one before this link. The
        // ASSERT below also stops the test before `last()` could read an empty list.
        const auto before = desktop->alertsShown().size();
        open(link);
        ASSERT_EQ(desktop->alertsShown().size(), before + 1) << link;
        EXPECT_EQ(desktop->alertsShown().last().messageText, "Invalid widget install link") << link;
        EXPECT_EQ(desktop->alertsShown().last().informativeText, "The link did not include a valid HTTPS download URL.");
    }
}

TEST_F(UrlWorld, NothingIsDownloadedBeforeTheUserAgreesToTheHostAndFile)
{
    // The answer has to be queued first, because the confirmation is shown and answered inside
    // `open`, when it runs the queue.
    desktop->answerNextAlert(1); // "Cancel"
    // The scheme in capitals is accepted as HTTPS, so this link gets as far as the confirmation.
    open("palvo://install-widget?url=HTTPS://widgets.example.com/files/w.zip");
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    const Alert& confirmation = desktop->alertsShown().first();
    EXPECT_TRUE(confirmation.messageText.contains("widgets.example.com"));
    EXPECT_TRUE(confirmation.informativeText.contains("w.zip"));
    // Nothing has even created the shared client, which is stronger than finding it idle.
    EXPECT_FALSE(SharedInstances::exists<MarketplaceClient>()) << "no download was started";

    // A SHA-256 digest is 64 hexadecimal digits and this one has 4, so the link is refused as a
    // whole instead of being offered without its check.
    open("palvo://install-widget?url=https://example.com/w.zip&sha256=1234");
    EXPECT_EQ(desktop->alertsShown().last().messageText, "Invalid widget install link") << "a digest that is not SHA-256";
}

TEST_F(UrlWorld, OpenedFilesAreImportedAsThemesAfterTheCommands)
{
    // No file is written at this path, so its import is bound to fail.
    const QString missing = QDir(temporaryFolder()).filePath("missing.palvotheme");
    // Calls the handler directly instead of through `open`, to look at the state before the queue
    // runs. The dock command takes effect within the call although a file stands before it in the
    // list; the import's alert comes on a later turn.
    commands->openURLs({ QUrl::fromLocalFile(missing), QUrl("palvo://dock/hide"), QUrl("https://example.com/theme.zip") });
    EXPECT_TRUE(PalvoPreferences::shared().autohidesWindow.peek());
    EXPECT_EQ(settingsOpened, 0);
    EXPECT_TRUE(desktop->alertsShown().isEmpty()) << "not inside the request's handler";
    runUntilIdle();
    ASSERT_EQ(desktop->alertsShown().size(), 1) << "one alert for the first failure";
    EXPECT_EQ(desktop->alertsShown().first().messageText, "Could not import theme");
}

TEST(UrlArguments, CommandsFileUrlsAndPathsAreTakenOtherTextIsNot)
{
    // Six arguments give four URLs: the bare name is resolved against the given folder, `/home/u`,
    // and the option and the empty text are dropped. The order of the rest is kept.
    const QList<QUrl> urls = urlsFromArguments({ "palvo://dock/hide", "theme.zip", "/abs/t.zip", "file:///x/y.zip", "--demo", "" }, "/home/u");
    // The scheme is matched exactly in the text given: "PALVO:" is no command.
    const QList<QUrl> shouted = urlsFromArguments({ "PALVO://dock" }, "/w");
    // Since the text is not taken for a command, it is read as a relative path and comes back as a
    // local file.
    ASSERT_EQ(shouted.size(), 1);
    EXPECT_TRUE(shouted.first().isLocalFile());
    EXPECT_EQ(urls, (QList<QUrl> { QUrl("palvo://dock/hide"), QUrl::fromLocalFile("/home/u/theme.zip"), QUrl::fromLocalFile("/abs/t.zip"),
                        QUrl("file:///x/y.zip") }));
    // A path that begins with "//" is a path of this computer, not a host's.
    EXPECT_EQ(urlsFromArguments({ "//srv/t.zip", "//[x" }, "/w"), (QList<QUrl> { QUrl::fromLocalFile("/srv/t.zip"), QUrl::fromLocalFile("/[x") }));
}

TEST(UrlScheme, RegistersTheHandlerAndKeepsTheOtherDefaults)
{
    const QString data = QDir(temporaryFolder()).filePath("data"), config = QDir(temporaryFolder()).filePath("config");
    QDir().mkpath(config);
    QFile existing(QDir(config).filePath("mimeapps.list"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // The list starts with another type's default, an older handler for this scheme and a second
    // section. Registering may replace the handler's line and must leave the other two entries as
    // they are.
    existing.write("[Default Applications]\ntext/html=firefox.desktop;\nx-scheme-handler/palvo=old.desktop;\n\n[Added Associations]\nimage/png=eog.desktop;\n");
    existing.close();

    ASSERT_TRUE(registerUrlScheme(SessionProgram { "/opt/palvo/bin/Palvo" }, data, config));
    QFile list(QDir(config).filePath("mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray text = list.readAll();
    EXPECT_TRUE(text.contains("text/html=firefox.desktop;"));
    EXPECT_TRUE(text.contains("image/png=eog.desktop;"));
    EXPECT_TRUE(text.contains("x-scheme-handler/palvo=verinalt.Palvo-url-handler.desktop;"));
    EXPECT_FALSE(text.contains("old.desktop"));
    QFile entry(QDir(data).filePath("applications/verinalt.Palvo-url-handler.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=/opt/palvo/bin/Palvo %u\nMimeType=x-scheme-handler/palvo;"));

    // The space calls for quotes around the path. The dollar sign needs a backslash inside quotes,
    // and that backslash is doubled because the value is itself an escaped string, so two stand in
    // the file. The `%u` stays outside, since a field code may not stand in a quoted argument.
    EXPECT_EQ(desktopEntryExecValue("/home/a b/Pal$vo", "%u"), "\"/home/a b/Pal\\\\$vo\" %u");
}

TEST(UrlScheme, TheHandlerStartsTheInstalledPalvoOrOneThatStillExists)
{
    const QString root = temporaryFolder();
    const QString data = QDir(root).filePath("data"), config = QDir(root).filePath("config");
    // Of the three programs this is the one that exists on disk; the other two are just paths.
    const QString installed = writeFile(QDir(root).filePath("prefix/bin/Palvo"), "#!/bin/sh\n");
    QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString built = QDir(root).filePath("build/bin/Palvo");
    const QString gone = QDir(root).filePath("gone/bin/Palvo");
    const QString entry = QDir(data).filePath("applications/verinalt.Palvo-url-handler.desktop");
    // Reads the entry from disk on every call, so each check sees what the latest registration
    // left. An entry without an Exec value gives an empty program and fails the comparison.
    auto handler = [&] { return programOfDesktopEntryExec(desktopEntryValue(readFile(entry), "Exec").value_or(QString())); };

    // The flag tells an installed program (true) from one in a build folder (false). An installed
    // one claims the handler even though its file is not there, which sets up the takeover in the
    // next step.
    ASSERT_TRUE(registerUrlScheme(SessionProgram { gone, true }, data, config));
    ASSERT_TRUE(registerUrlScheme(SessionProgram { built, false }, data, config));
    EXPECT_EQ(handler(), built) << "a build folder's Palvo takes over a handler whose program is gone";
    ASSERT_TRUE(registerUrlScheme(SessionProgram { installed, true }, data, config));
    EXPECT_EQ(handler(), installed) << "an installed Palvo claims the handler";
    // The same call as the one that succeeded before. The difference is that the program now
    // registered exists, so the build folder's one has to give way.
    ASSERT_TRUE(registerUrlScheme(SessionProgram { built, false }, data, config));
    EXPECT_EQ(handler(), installed) << "and keeps it while it exists";
}

} // namespace

namespace {

// Alerts whose modal loop, like a message box's, runs the main queue while one is shown;
// `whileShown` delivers requests inside the first one's loop, as a later start's message
// reaches Palvo while an alert is open.
class EventLoopAlerts final : public Alerts {
public:
    std::function<void()> whileShown;
    QList<Alert> shown; // as the user sees them, counts updated in place
    int depth = 0;
    int deepest = 0;

    int runModal(const Alert& alert) override
    {
        // Recorded before the loop runs, because requests delivered during it may call
        // `updateShown`, which has to find this alert in the list.
        shown.append(alert);
        // The depth goes up before it is compared, so one alert by itself gives 1 and a second one
        // opened inside it would give 2.
        deepest = std::max(deepest, ++depth);
        // The function is taken out before it is called, so it delivers once, inside the first
        // alert, and not again when the waiting alerts are shown.
        if (auto deliver = std::exchange(whileShown, nullptr))
            deliver();
        runUntilIdle();
        --depth;
        return -1;
    }
    void updateShown(const Alert& before, const Alert& now) override
    {
        // Finds the alert by its whole content, since no other handle is passed. The updated copy
        // takes its place, so `shown` does not grow when a count changes.
        for (Alert& alert : shown)
            if (alert == before)
                alert = now;
    }
};

} // namespace

// A flood of later starts, each naming a file Palvo cannot import: alerts used to open
// inside one another's event loop until the stack ran out (211 starts). Now one alert
// shows at a time and counts the identical requests; different ones wait in a short line,
// and what does not fit in it goes to the log.
TEST_F(UrlWorld, AFloodOfRequestsShowsOneAlertAtATimeAndCountsTheSameOnes)
{
    const QString folder = temporaryFolder();
    // Different numbers name different files, none of which is written, so every import fails.
    const auto request = [&](int n) { commands->openURLs({ QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("theme-%1.zip").arg(n))) }); };
    // For the 50 different requests, 1 alert is shown at once and 49 are left over.
    // `maximumWaitingAlerts` of those wait and are shown later, and the remaining ones are logged.
    const struct {
        const char* what;
        bool duringTheFirst; // else all before the first is shown
        bool sameFile;
        int requests;
        int alertsShown;
        int logged; // alerts not shown, for the line was full
        QString firstTitle;
    } cases[] = {
        { "the same request, all before the alert shows", false, true, 1000, 1, 0, "Could not import theme (1000 times)" },
        { "the same request, while its alert is shown", true, true, 1000, 1, 0, "Could not import theme (1000 times)" },
        { "different requests, while the first is shown", true, false, 50, 1 + maximumWaitingAlerts, 49 - maximumWaitingAlerts,
            "Could not import theme" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto alerts = std::make_shared<EventLoopAlerts>();
        Platform::install<Alerts>(alerts);
        LogCapture logs;
        // With the same file, all requests use number 0, like the one sent before the flood.
        // Otherwise the numbers start at 1, so none repeats that first one.
        const auto flood = [&](int count) {
            for (int i = 0; i < count; ++i)
                request(c.sameFile ? 0 : i + 1);
        };
        // Sent apart from the flood, which therefore gets one request less: 1 + 999 makes the 1000
        // in the title.
        request(0);
        if (c.duringTheFirst)
            alerts->whileShown = [&] { flood(c.requests - 1); };
        else
            flood(c.requests - 1);
        EXPECT_TRUE(alerts->shown.isEmpty()) << "none inside the requests' handlers";
        // This shows the first alert and, in the cases with a flood during it, delivers the flood
        // from inside its loop. The waiting alerts are shown before it returns.
        runUntilIdle();
        EXPECT_EQ(alerts->deepest, 1) << "never one alert inside another";
        ASSERT_EQ(alerts->shown.size(), c.alertsShown);
        EXPECT_EQ(alerts->shown.front().messageText, c.firstTitle);
        EXPECT_EQ(logs.messages(QStringLiteral("Alerts")).size(), c.logged);
    }
}
