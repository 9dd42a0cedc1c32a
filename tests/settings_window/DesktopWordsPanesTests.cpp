// The panes on a Linux desktop: its file manager, settings app and key names, and what
// they show for the facilities it lacks (a system Dock, permissions to ask for).
#include "app/services/PermissionsService.h"
#include "foundation/Shared.h"
#include "platform/linux/LocationServicePermissions.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimLocation.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/BehaviorRows.h"
#include "settings_window/PermissionsSettingsViewModel.h"
#include "settings_window/ShortcutRecording.h"
#include "settings_window/StartMenuSettingsViewModel.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/TestWorld.h"
#include "widget_data/WeatherService.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

using S = PermissionStatus;

// The block comes back as a copy, so it stays as it was read even if the pane changes later. When
// the pane has no block for the permission, the failure recorded here does not stop the test: the
// caller gets an empty block and its own comparisons run on that.
PermissionBlock blockOf(const PermissionsSettingsViewModel& pane, Permission permission)
{
    for (const PermissionBlock& b : pane.blocks())
        if (b.permission == permission)
            return b;
    ADD_FAILURE() << "no block " << PermissionsService::rawValue(permission).toStdString();
    return {};
}

// Compared as the closing sentence of an explanation, so what comes before it may differ from one
// permission to the next.
const QString nobodyAsks = QStringLiteral("This desktop asks no permission for this; Palvo can use it as it is.");

// A Linux desktop where nobody decides on a permission; with GeoClue's agent, somebody
// does on the location. Without GeoClue there is no location at all.
std::shared_ptr<SimLocation> installLinuxPermissions(bool locationService, std::optional<QString> settingsApp)
{
    // The simulated desktop goes in first, so that the Linux services installed after it are the
    // ones in force.
    SimDesktopBuilder().install();
    std::shared_ptr<SimLocation> location = locationService ? std::make_shared<SimLocation>() : nullptr;
    // One location object, or null, serves both the platform and the permissions below. An answer
    // set on the returned pointer therefore reaches the weather and the pane alike. With no
    // service the caller gets null back and must check before using it.
    Platform::install<Location>(location);
    // The wrapper answers for the location from the service it is given, and leaves the other
    // permissions to the inner object, for which nobody decides.
    Platform::install<PrivacyPermissions>(std::make_shared<LocationServicePermissions>(std::make_shared<test::NobodyAsksPermissions>(), location));
    test::installLinuxDesktopNames(settingsApp);
    return location;
}

TEST(PermissionsPaneOnALinuxDesktop, APermissionNobodyAsksForSaysWhatItCoversHereAndOffersNoButton)
{
    installLinuxPermissions(true, QStringLiteral("Settings"));
    PermissionsSettingsViewModel pane;
    // An automation script that worked records its outcome; here that is nothing to forget.
    PermissionsService::shared().setFinderAutomationStatus(S::granted);
    // Five of the six blocks are listed. The location is left out because a service does decide on
    // it here, so its block keeps its buttons and is tested separately.
    const struct {
        Permission permission;
        const char* title;
        const char* covers;
    } cases[] = {
        { Permission::userFolders, "Files and Folders", "Palvo reads the folders pinned to the dock" },
        { Permission::finderAutomation, "Automation (Files)", "Palvo asks Files to show files, open folders and empty the Trash." },
        { Permission::accessibility, "Accessibility", "Palvo reads other apps' windows" },
        { Permission::systemEventsAutomation, "Automation (Other Apps' Menus)", "Palvo would click other apps' menu items" },
        { Permission::screenCapture, "Screen Capture", "Palvo takes pictures of windows" },
    };
    ASSERT_EQ(pane.blocks().size(), 6);
    for (const auto& c : cases) {
        const PermissionBlock block = blockOf(pane, c.permission);
        const std::string name = PermissionsService::rawValue(c.permission).toStdString();
        EXPECT_EQ(block.title, c.title) << name;
        // Start and end are checked apart: the start says what the permission covers, the end that
        // nobody asks for it. The text between them is free to change without touching this test.
        EXPECT_TRUE(block.explanation.startsWith(QString::fromUtf8(c.covers))) << name << ": " << block.explanation.toStdString();
        EXPECT_TRUE(block.explanation.endsWith(nobodyAsks)) << name;
        EXPECT_EQ(block.statusWord, "Granted") << name;
        EXPECT_EQ(block.methodName, "") << name;
        EXPECT_EQ(block.settingsTitle, "") << name;
        EXPECT_EQ(block.requestTitle, "") << name;
        // For the Finder automation this holds although a granted outcome was recorded above. The
        // other four cases had no outcome recorded by this test.
        EXPECT_FALSE(block.showsForget) << name;
    }
}

TEST(PermissionsPaneOnALinuxDesktop, TheLocationServicesPermissionKeepsTheButtonsThatWorkHere)
{
    // The second round has no settings app. The request button must stay, since it goes through
    // the location service, while the settings button loses its title because there is nothing to
    // open.
    for (const std::optional<QString>& settingsApp : { std::optional<QString>(QStringLiteral("Settings")), std::optional<QString>() }) {
        Platform::resetForTesting();
        auto location = installLinuxPermissions(true, settingsApp);
        // The order matters: the refusal is set first, the refresh then reads it, and the pane is
        // built last, so its block shows "Missing" and not an earlier status.
        location->setAuthorizationStatus(LocationAuthorizationStatus::denied);
        PermissionsService::shared().refreshAllStatuses();
        PermissionsSettingsViewModel pane;
        const PermissionBlock block = blockOf(pane, Permission::location);
        EXPECT_EQ(block.statusWord, "Missing");
        EXPECT_EQ(block.explanation, PermissionsService::explanation(Permission::location));
        EXPECT_EQ(block.requestTitle, "Request Location Access");
        // An empty title stands for no button, as in the first test. With the app named "Settings"
        // the title is "Open Settings", so the name comes from the desktop and is not fixed.
        EXPECT_EQ(block.settingsTitle, settingsApp ? QStringLiteral("Open Settings") : QString());
        EXPECT_TRUE(blockOf(pane, Permission::accessibility).explanation.endsWith(nobodyAsks));
        // The request asks the location service, whose agent asks the user.
        pane.request(QStringLiteral("location"));
        // The location object is new in each round, so the count starts afresh and exactly one
        // request must have come from this click.
        EXPECT_EQ(location->authorizationRequests(), 1);
    }
}

// The weather tile and the Permissions pane read the same answer: the location
// service's, or that there is none.
TEST(PermissionsPaneOnALinuxDesktop, TheWeatherAndThePaneAgreeAboutTheLocation)
{
    using L = LocationAuthorizationStatus;
    // Each row pairs one state of the location service with what both readers must say. A null
    // weather text means that no error is expected and the weather should still be loading. In the
    // first row the answer is never applied, because there is no service to give it to.
    const struct {
        const char* what;
        bool service;
        L answer;
        const char* paneSays;
        const char* weatherSays;
    } cases[] = {
        { "no location service", false, L::notDetermined, "Not Available", WeatherService::noLocationServiceText },
        { "the user refused", true, L::denied, "Missing", WeatherService::accessNeededText },
        { "the user allowed", true, L::authorizedWhenInUse, "Granted", nullptr },
    };
    for (const auto& c : cases) {
        Platform::resetForTesting();
        // The shared services outlive a single row. Without this reset the weather service of the
        // previous row, with its error or its loading state, would be the one checked in the next.
        SharedInstances::resetForTesting();
        auto location = installLinuxPermissions(c.service, QStringLiteral("Settings"));
        // Null in the row without a service.
        if (location)
            location->setAuthorizationStatus(c.answer);
        PermissionsService::shared().refreshAllStatuses();
        PermissionsSettingsViewModel pane;
        const PermissionBlock block = blockOf(pane, Permission::location);
        EXPECT_EQ(block.statusWord, c.paneSays) << c.what;
        WeatherService& weather = WeatherService::shared();
        weather.refreshWeather(true);
        test::runUntilIdle();
        // When access is allowed, the simulated location has not reported a position by the time
        // the queues are idle, so the weather is still loading. That shows it got past the
        // permission check instead of stopping with an error.
        if (c.weatherSays)
            EXPECT_EQ(weather.lastErrorDescription().get(), QString::fromUtf8(c.weatherSays)) << c.what;
        else
            EXPECT_TRUE(weather.isLoading().get()) << c.what << ": the weather asks where the machine is";
        // A missing service differs from a refusal: asking again or opening the settings could not
        // help, so neither button is offered and the text names the widget that suffers.
        if (!c.service) {
            EXPECT_EQ(block.explanation, "No location service runs on this desktop, so the Weather widget can't show local weather.");
            EXPECT_EQ(block.requestTitle, "");
            EXPECT_EQ(block.settingsTitle, "");
        }
    }
}

TEST(PermissionsPaneOnALinuxDesktop, TheSimulatedDesktopOffersItsSystemSettings)
{
    // The Linux names and permissions are not installed here, so this is the counterpart to the
    // tests above: a denied permission keeps its own explanation, and the titles speak of System
    // Settings and the Finder.
    SimDesktopBuilder().permission(Permission::accessibility, S::denied).install();
    PermissionsSettingsViewModel pane;
    EXPECT_EQ(blockOf(pane, Permission::accessibility).settingsTitle, "Open System Settings");
    EXPECT_EQ(blockOf(pane, Permission::accessibility).explanation, PermissionsService::explanation(Permission::accessibility));
    EXPECT_EQ(blockOf(pane, Permission::finderAutomation).title, "Automation (Finder)");
    EXPECT_EQ(blockOf(pane, Permission::finderAutomation).requestTitle, "Request Finder Access");
}

// Looks a row up by its id, so a test does not depend on the row's position in the subsection. An
// unknown id records a failure and returns an empty row, so callers should assert on sizes before
// they index into it.
BehaviorRow rowOf(BehaviorSubsection subsection, const char* id)
{
    for (const BehaviorRow& r : behaviorRows(subsection, PalvoPreferences::shared()))
        if (r.id == QLatin1StringView(id))
            return r;
    ADD_FAILURE() << "no row " << id;
    return {};
}

TEST(BehaviorPaneOnALinuxDesktop, TheSystemDockRowSaysThereIsNoneWithoutAControl)
{
    test::installLinuxDesktopNames();
    const std::vector<BehaviorRow> rows = behaviorRows(BehaviorSubsection::systemDock, PalvoPreferences::shared());
    // The explanatory note must be the only row: a toggle beside it would offer to hide something
    // that does not exist. The assertion also stops the test before the row is indexed.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, BehaviorRow::Kind::note);
    EXPECT_EQ(rows[0].label, "System Dock");
    EXPECT_EQ(rows[0].help, "This desktop has no system Dock, so there is nothing for Palvo to hide.");
    EXPECT_EQ(rows[0].buttonLabel, "");
}

TEST(BehaviorPaneOnALinuxDesktop, ShelveModeNamesTheFileManager)
{
    test::installLinuxDesktopNames();
    const BehaviorRow shelve = rowOf(BehaviorSubsection::visibility, "enablesShelveMode");
    // Stops the test if the row was not found, since an empty row has no toggles to index.
    ASSERT_EQ(shelve.subToggles.size(), 2u);
    EXPECT_EQ(shelve.subToggles[0].label, "Hide Files");
    // Only the part of the help that carries the file manager's name is compared; the rest may be
    // reworded freely.
    EXPECT_TRUE(shelve.help.contains(QStringLiteral("which fixtures, Files, Trash, or both,")));
}

TEST(ShortcutsOnALinuxDesktop, TheStartMenuPaneAndTheRecordersWriteShortcutsAsTheDesktopDoes)
{
    test::installLinuxDesktopNames();
    // The list is kept by value, so it outlives the temporary view model it came from. Each
    // section is a map whose "row" entry is a map again, hence the chained lookups; a missing key
    // would give an empty string and fail the comparison.
    const QVariantList sections = StartMenuSettingsViewModel().sections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].toMap()["row"].toMap()["detail"].toString(),
        "Toggles the Ctrl+Alt+S hotkey, the Start menu widget in the dock editor palette, and the Files tile override below.");
    EXPECT_EQ(sections[1].toMap()["header"].toString(), "Files Tile");
    EXPECT_EQ(sections[1].toMap()["row"].toMap()["title"].toString(), "Open Start Menu from Files tile");
    EXPECT_EQ(sections[1].toMap()["row"].toMap()["detail"].toString(),
        "When on, clicking the Files tile opens the Start menu instead of activating Files. Right-click still surfaces Files's normal actions.");

    // Key code 40 with the command and shift flags must read "Super+Shift+K": the command flag is
    // written as Super, the names are joined by plus signs and the key comes last.
    EXPECT_EQ(recorderPrimaryLabel({ 40, KeyboardShortcut::commandFlag | KeyboardShortcut::shiftFlag }, false), "Super+Shift+K");
    // A shortcut without a key gets words of its own, not an empty label.
    EXPECT_EQ(recorderPrimaryLabel(KeyboardShortcut::unset(), false), "Not Set");
}

} // namespace
