// Settings stored by another process or by hand: values the store cannot use, and
// changes that arrive while it runs.
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"

#include "foundation/Log.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

// Seeds or alters stored defaults underneath the two settings singletons and checks what reads,
// logs and observers then show. The first test puts unusable values in place before it asks for
// the singletons, then compares the captured "Settings" log with a table of fallbacks. The second
// leaves one local change pending, replaces the stored domain and hands control to UserDefaults to
// merge the two. Order matters in both: seeding and log capture come before loading, and observers
// are armed before the outside change.
class SharedSettings : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }
    test::SystemDoubles system;
};

TEST_F(SharedSettings, EachUnusableStoredValueIsLoggedOnceWithWhatWasFoundAndWhatIsUsed)
{
    // Five of these seven values are unusable. The import flag and the padding of 6 are valid, so
    // they must produce no log line. "Right" fails on its capital letter alone, as the lowercase
    // "left" is accepted in the next test.
    test::storeDefaults({ { "palvo.windowPosition", "Right" }, { "palvo.tileSpacing", "big" }, { "palvo.tileClipShape", 5 },
        { "palvo.dockSettings.hasImportedSystemDockSettings", true }, { "palvo.dockSettings.tileSize", "big" },
        { "palvo.dockSettings.autohide", "yes" }, { "palvo.tileVerticalPadding", 6 } });
    LogCapture logs;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    DockSettingsService& dock = DockSettingsService::shared();
    EXPECT_EQ(prefs.windowPosition(), DockWindowPosition::system);
    EXPECT_EQ(dock.tileSize.get(), 48);

    struct Line {
        const char* key;
        const char* found;
        const char* used;
    };
    const Line expected[] = {
        { "palvo.windowPosition", "text \"Right\"", "text \"system\"" },
        { "palvo.tileSpacing", "text \"big\"", "number 0" },
        { "palvo.tileClipShape", "integer 5", "text \"rounded\"" },
        { "palvo.dockSettings.tileSize", "text \"big\"", "number 48" },
        { "palvo.dockSettings.autohide", "text \"yes\"", "boolean false" },
    };
    const QStringList lines = logs.messages(QStringLiteral("Settings"));
    EXPECT_EQ(lines.size(), std::size(expected)) << lines.join('\n').toStdString();
    for (const Line& line : expected) {
        SCOPED_TRACE(line.key);
        // The colon ends the key, so a longer key that starts with the same text cannot match. The
        // ASSERT below leaves the test before front() could be called on an empty list.
        const QStringList mine = lines.filter(QString::fromLatin1(line.key) + ':');
        ASSERT_EQ(mine.size(), 1) << "one line per key";
        EXPECT_TRUE(mine.front().contains(QString::fromLatin1(line.found))) << mine.front().toStdString();
        EXPECT_TRUE(mine.front().contains(QStringLiteral("using ") + QString::fromLatin1(line.used))) << mine.front().toStdString();
    }

    logs.clear();
    (void)prefs.windowPosition();
    // Replaces the unusable "big" and lets the write finish, so neither reading nor saving may
    // report the old value again.
    prefs.tileSpacing.set(2);
    test::runUntilIdle();
    EXPECT_TRUE(logs.messages(QStringLiteral("Settings")).isEmpty()) << "once per load";
}

TEST_F(SharedSettings, AChangeAnotherProcessStoredReachesTheObserversAtOnce)
{
    PalvoPreferences& prefs = PalvoPreferences::shared();
    DockSettingsService& dock = DockSettingsService::shared();
    // Running the loop stores the 4, so the copy of the domain taken below includes it.
    prefs.tileSpacing.set(4);
    test::runUntilIdle();
    prefs.tileIconPadding.set(3); // changed here, not written yet

    bool positionChanged = false;
    // Starts as neither the old value (system) nor the new one (left), so the later check passes
    // only if the callback ran.
    DockWindowPosition seenDuringChange = DockWindowPosition::bottom;
    withObservationTracking([&] { (void)prefs.windowPosition(); }, [&] {
        positionChanged = true;
        seenDuringChange = prefs.windowPosition.peek();
    });
    bool tileSizeChanged = false;
    withObservationTracking([&] { (void)dock.tileSize.get(); }, [&] { tileSizeChanged = true; });

    PlistValue::Dictionary outside = test::defaultsStorage().stored(test::appDomain());
    outside[QStringLiteral("palvo.windowPosition")] = QStringLiteral("left");
    outside[QStringLiteral("palvo.dockSettings.tileSize")] = 60.0;
    // Conflicts with the pending 3, while the other two keys have no local change.
    outside[QStringLiteral("palvo.tileIconPadding")] = 9.0;
    test::defaultsStorage().setDomain(test::appDomain(), outside);
    UserDefaults::standard().takeInOutsideChanges(); // what the storage's watch calls

    // The loop has not run since the merge, so observers must have been called synchronously.
    EXPECT_TRUE(positionChanged);
    EXPECT_EQ(seenDuringChange, DockWindowPosition::system) << "observers are told before the change";
    EXPECT_EQ(prefs.windowPosition(), DockWindowPosition::left);
    EXPECT_TRUE(tileSizeChanged);
    EXPECT_EQ(dock.tileSize.get(), 60);
    EXPECT_EQ(prefs.tileIconPadding(), 3) << "this process's own change wins";
    EXPECT_EQ(prefs.tileSpacing(), 4);

    // The 9 put into storage from outside has been replaced by the local 3.
    EXPECT_EQ(test::storedValue(QStringLiteral("palvo.tileIconPadding")), PlistValue(3.0));
    EXPECT_EQ(test::storedValue(QStringLiteral("palvo.windowPosition")), PlistValue("left")) << "taken in, not written over";
}

} // namespace
} // namespace palvo
