/*
 * Checks the words shown for parts of the desktop, from placeholders and whole texts to shortcuts
 * and key names, and then the permission answers that come from a location service. The free
 * functions withDesktopNames, desktopText and desktopNames read names installed for the whole
 * process, so a test that goes through several desktops resets the platform before each one. Where
 * the rules of a single desktop matter, the test builds its names object and asks it directly. The
 * permission tests change a simulated location and read the result through the permissions object
 * that shares it.
 */
#include "platform/DesktopNames.h"
#include "platform/linux/LinuxDesktopNames.h"
#include "platform/linux/LocationServicePermissions.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimLocation.h"
#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace palvo;

namespace {

namespace M = ShortcutModifier;

// The two Linux values differ in whether a settings application is known. That changes the
// settings wording, while the file manager is "Files" in both.
enum class Desktop { system, linuxWithSettings, linuxWithoutSettings };

// Nothing is installed for Desktop::system: that case relies on the fallback used when no names
// are present, so the caller must have reset the platform first.
void installNames(Desktop desktop)
{
    if (desktop == Desktop::linuxWithSettings)
        test::installLinuxDesktopNames(QStringLiteral("Settings"));
    else if (desktop == Desktop::linuxWithoutSettings)
        test::installLinuxDesktopNames(std::nullopt);
}

TEST(DesktopNames, TextsNameTheFacilitiesOfTheDesktopTheyAreShownOn)
{
    // Linux has no separate panes here, so {privacySettings} and {automationSettings} both become
    // the settings application. "Privacy & Security > Automation" on the system is plain
    // "Settings" there, or "your desktop's settings" when no application is known.
    const struct {
        const char* text;
        const char* system;
        const char* withSettings;
        const char* withoutSettings;
    } cases[] = {
        { "Open in {fileManager}", "Open in Finder", "Open in Files", "Open in Files" },
        { "Open {settingsApp}", "Open System Settings", "Open Settings", "Open your desktop's settings" },
        { "Allow Palvo in {privacySettings} so", "Allow Palvo in Privacy & Security so", "Allow Palvo in Settings so",
            "Allow Palvo in your desktop's settings so" },
        { "control {fileManager} in {automationSettings}, or", "control Finder in Privacy & Security > Automation, or",
            "control Files in Settings, or", "control Files in your desktop's settings, or" },
        // Anything else in braces is no name and stays.
        { "{fileManagers} {unknown} {fileManager", "{fileManagers} {unknown} {fileManager", "{fileManagers} {unknown} {fileManager",
            "{fileManagers} {unknown} {fileManager" },
    };
    // The system case would read names left over from before instead of the fallback; the reset
    // rules that out and leaves the order of the desktops free.
    for (Desktop desktop : { Desktop::system, Desktop::linuxWithSettings, Desktop::linuxWithoutSettings }) {
        Platform::resetForTesting();
        installNames(desktop);
        for (const auto& c : cases) {
            const char* expected = desktop == Desktop::system ? c.system : desktop == Desktop::linuxWithSettings ? c.withSettings : c.withoutSettings;
            EXPECT_EQ(withDesktopNames(QString::fromUtf8(c.text)), QString::fromUtf8(expected)) << c.text << " on desktop " << int(desktop);
        }
    }
}

// Here the whole text is the key to another wording, unlike a placeholder, which is replaced
// inside any text. A text without a Linux wording, such as "Location", comes back as it is.
TEST(DesktopNames, TextsThatHoldOnlyOnTheOtherSystemHaveThisDesktopsOwnWording)
{
    const struct {
        const char* text;
        const char* system;
        const char* linux;
    } cases[] = {
        { "All Spaces", "All Spaces", "All Workspaces" },
        { "Full Disk Access", "Full Disk Access", "Files and Folders" },
        { "Mac", "Mac", "This Computer" },
        // A wording that names the file manager has it filled in.
        { "Palvo uses Finder automation for reveal-in-Finder, open-folder, and Trash actions. macOS grants this separately from Full Disk Access, and you "
          "can request it here without waiting for the first Finder action to fail.",
            "Palvo uses Finder automation for reveal-in-Finder, open-folder, and Trash actions. macOS grants this separately from Full Disk Access, and you "
            "can request it here without waiting for the first Finder action to fail.",
            "Palvo asks Files to show files, open folders and empty the Trash." },
        // A text that holds everywhere stays, its names filled in.
        { "Hide {fileManager}", "Hide Finder", "Hide Files" },
        { "Location", "Location", "Location" },
    };
    for (bool linux : { false, true }) {
        Platform::resetForTesting();
        if (linux)
            test::installLinuxDesktopNames();
        for (const auto& c : cases)
            EXPECT_EQ(desktopText(c.text), QString::fromUtf8(linux ? c.linux : c.system)) << c.text;
    }
}

// The desktop entry decides first: thunar.desktop gives "thunar", whatever identifier was passed.
// Without an entry, a known system identifier becomes a general kind such as "Calendar", and an
// unknown one is returned unchanged. The system's own names ignore the entry and keep the
// identifier.
TEST(DesktopNames, ALinuxDesktopNamesApplicationsByTheirEntriesAndStandInsByTheirKind)
{
    const LinuxDesktopNames linux({});
    const SystemDesktopNames system;
    const QUrl thunar = QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/thunar.desktop"));
    EXPECT_EQ(linux.applicationIdentifier(QStringLiteral("com.apple.finder"), thunar), "thunar");
    EXPECT_EQ(linux.applicationIdentifier(QStringLiteral("com.apple.finder"), std::nullopt), "File Manager");
    EXPECT_EQ(linux.applicationIdentifier(QStringLiteral("com.apple.iCal"), std::nullopt), "Calendar");
    EXPECT_EQ(linux.applicationIdentifier(QStringLiteral("org.xfce.mousepad"), std::nullopt), "org.xfce.mousepad");
    EXPECT_EQ(system.applicationIdentifier(QStringLiteral("com.apple.finder"), thunar), "com.apple.finder");
}

// Replacement has to be a single pass over the original text. Replacing {fileManager} first and
// then {settingsApp} in the result would turn both places into "{fileManager}", because each
// installed name is the other's placeholder.
TEST(DesktopNames, ANameThatHoldsAFieldIsNotReadAgain)
{
    test::installLinuxDesktopNames(QStringLiteral("{fileManager}"), QStringLiteral("{settingsApp}"));
    EXPECT_EQ(withDesktopNames(QStringLiteral("{fileManager} and {settingsApp}")), QStringLiteral("{settingsApp} and {fileManager}"));
}

TEST(DesktopNames, WithoutInstalledNamesTheSystemsOwnAreUsed)
{
    EXPECT_EQ(desktopNames()->fileManager(), QStringLiteral("Finder"));
    EXPECT_TRUE(desktopNames()->hasSystemDock());
    // The simulated desktop installs them itself.
    SimDesktopBuilder().install();
    EXPECT_EQ(desktopNames()->settingsApp(), QStringLiteral("System Settings"));
}

// The order of modifiers is fixed by the desktop, not by how the mask is put together: control,
// option, shift, command on the system, and Super, Ctrl, Alt, Shift on Linux. Shift with command
// and K is therefore "⇧⌘K" on one and "Super+Shift+K" on the other. An empty mask leaves the bare
// key, with no plus sign in front.
TEST(DesktopNames, ShortcutsAreWrittenAsEachDesktopWritesThem)
{
    const struct {
        unsigned modifiers;
        const char* key;
        const char* system;
        const char* linux;
    } cases[] = {
        { M::option, "Tab", "⌥Tab", "Alt+Tab" },
        { M::command, "Tab", "⌘Tab", "Super+Tab" },
        { M::control | M::option, "S", "⌃⌥S", "Ctrl+Alt+S" },
        { M::shift | M::command, "K", "⇧⌘K", "Super+Shift+K" },
        { M::control | M::option | M::shift | M::command, "S", "⌃⌥⇧⌘S", "Super+Ctrl+Alt+Shift+S" },
        { 0, "Space", "Space", "Space" },
    };
    const SystemDesktopNames system;
    const LinuxDesktopNames linux({});
    for (const auto& c : cases) {
        EXPECT_EQ(system.shortcut(c.modifiers, QString::fromUtf8(c.key)), QString::fromUtf8(c.system));
        EXPECT_EQ(linux.shortcut(c.modifiers, QString::fromUtf8(c.key)), QString::fromUtf8(c.linux));
    }
}

// The code decides, not the standard name: 51 arrives as "Delete" and becomes "Backspace", while
// 117 arrives as "Key 117" and becomes "Delete". A code without a Linux name, such as 200, keeps
// the name passed in.
TEST(DesktopNames, ALinuxDesktopNamesKeysAsAPcKeyboardCarriesThem)
{
    const LinuxDesktopNames linux({});
    const struct {
        std::uint16_t code;
        const char* standard;
        const char* linux;
    } cases[] = {
        { 51, "Delete", "Backspace" }, { 117, "Key 117", "Delete" }, { 122, "Key 122", "F1" }, { 111, "Key 111", "F12" },
        { 116, "Key 116", "Page Up" }, { 123, "Left Arrow", "Left" }, { 0, "A", "A" }, { 48, "Tab", "Tab" }, { 200, "Key 200", "Key 200" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linux.keyName(c.code, QString::fromLatin1(c.standard)), QString::fromLatin1(c.linux)) << c.code;
        EXPECT_EQ(SystemDesktopNames().keyName(c.code, QString::fromLatin1(c.standard)), QString::fromLatin1(c.standard)) << c.code;
    }
}

TEST(DesktopNames, ALinuxDesktopHasNoSystemDockAndNamesAMissingFileManagerPlainly)
{
    // The first function supplies the file manager's name and the second the settings
    // application's. An empty name falls back to "File Manager"; a missing settings application
    // stays missing in settingsApp(), and only the phrase for running text gets a substitute.
    const LinuxDesktopNames linux({ [] { return QString(); }, [] { return std::optional<QString>(); } });
    EXPECT_FALSE(linux.hasSystemDock());
    EXPECT_EQ(linux.fileManager(), QStringLiteral("File Manager"));
    EXPECT_FALSE(linux.settingsApp());
    EXPECT_EQ(linux.privacySettings(), QStringLiteral("your desktop's settings"));
}

// The location from a service whose agent asks the user; the rest from the desktop.
struct LocationPermissionWorld {
    // Declared before permissions, whose initializer copies this pointer; members are initialized
    // in declaration order, so swapping them would hand over an unset pointer.
    std::shared_ptr<SimLocation> location = std::make_shared<SimLocation>();
    LocationServicePermissions permissions { std::make_shared<test::NobodyAsksPermissions>(), location };
};

// Five service states fold into three: restricted counts as denied, and both kinds of
// authorization count as granted.
TEST(LocationServicePermissions, TheLocationIsTheServicesAnswer)
{
    using L = LocationAuthorizationStatus;
    using S = PermissionStatus;
    const std::pair<L, S> cases[] = { { L::notDetermined, S::notDetermined }, { L::restricted, S::denied }, { L::denied, S::denied },
        { L::authorizedAlways, S::granted }, { L::authorizedWhenInUse, S::granted } };
    LocationPermissionWorld world;
    for (const auto& [service, expected] : cases) {
        world.location->setAuthorizationStatus(service);
        EXPECT_EQ(world.permissions.status(Permission::location), expected) << int(service);
    }
    // With the location denied, a granted screen capture can't have come from the service.
    world.location->setAuthorizationStatus(L::denied);
    EXPECT_EQ(world.permissions.status(Permission::screenCapture), S::granted) << "the desktop's own record";
    EXPECT_TRUE(world.permissions.asksUser(Permission::location));
    EXPECT_FALSE(world.permissions.asksUser(Permission::accessibility));
}

// A request returns whether the permission is granted afterwards, so a denied location gives false
// although the service was asked. The counter staying at 1 after the screen capture request shows
// that other permissions don't reach the service.
TEST(LocationServicePermissions, RequestingTheLocationAsksTheServiceAndNothingElseDoes)
{
    LocationPermissionWorld world;
    world.location->setAuthorizationStatus(LocationAuthorizationStatus::denied);
    EXPECT_FALSE(world.permissions.request(Permission::location));
    EXPECT_EQ(world.location->authorizationRequests(), 1);
    EXPECT_TRUE(world.permissions.request(Permission::screenCapture));
    EXPECT_EQ(world.location->authorizationRequests(), 1);
    world.location->setAuthorizationStatus(LocationAuthorizationStatus::authorizedWhenInUse);
    EXPECT_TRUE(world.permissions.request(Permission::location));
}

} // namespace
