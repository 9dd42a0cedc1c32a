/*
 * Checks the list of hidden applications in the settings window against a simulated desktop with
 * three installed apps. Identifiers go in through the shared preferences, come back as entries
 * from hiddenAppEntries() or as rows of the view model, and leave again through restoreApp().
 * Preferences and icon cache are shared instances, so the fixture installs its doubles before a
 * test touches them. A test that changes a setting under an open model runs until idle before it
 * reads the rows again.
 */
#include "dock_model/IconCacheService.h"
#include "settings_store/PalvoPreferences.h"
#include "settings_window/AppSettingsEntries.h"
#include "settings_window/HiddenAppsSettingsViewModel.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace palvo;

namespace {

QStringList hiddenIdentifiers(const std::vector<AppSettingsEntry>& entries)
{
    QStringList result;
    for (const AppSettingsEntry& entry : entries)
        result << entry.bundleIdentifier;
    return result;
}

class HiddenAppsPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::installSystemDoubles();
        // Two names differ in letter case alone, and zeta is installed before alpha, so an order
        // taken from installation would put them the wrong way round.
        desktop = SimDesktopBuilder()
                      .installedApp("com.example.zeta", "Notes")
                      .installedApp("com.example.alpha", "notes")
                      .installedApp("com.example.mail", "Mail")
                      .install();
    }
    std::shared_ptr<SimDesktop> desktop;
};

TEST_F(HiddenAppsPane, EntriesAreNamedAndSortedLikeTheFileManagerShowsThem)
{
    auto& p = PalvoPreferences::shared();
    // The order of hiding differs from the expected order, which shows that the result is sorted:
    // Mail, then the two notes by identifier, then org.gone.App.
    for (const char* id : { "com.example.zeta", "com.example.mail", "com.example.alpha", "org.gone.App" })
        p.setAppHidden(QString::fromLatin1(id), true);
    const std::vector<AppSettingsEntry> entries = hiddenAppEntries();
    // Equal names in any letter case are ordered by bundle identifier; a missing app is named by its identifier.
    EXPECT_EQ(hiddenIdentifiers(entries), (QStringList { "com.example.mail", "com.example.alpha", "com.example.zeta", "org.gone.App" }));
    EXPECT_EQ(entries[0].displayName, QStringLiteral("Mail"));
    EXPECT_EQ(entries[0].subtitle, QStringLiteral("com.example.mail"));
    EXPECT_EQ(entries[3].displayName, QStringLiteral("org.gone.App"));
    EXPECT_EQ(entries[3].subtitle, QStringLiteral("org.gone.App \u2022 App not currently found on disk"));
    EXPECT_FALSE(entries[3].isInstalled);
}

TEST_F(HiddenAppsPane, PalvosOwnIdentifierIsNeverListed)
{
    // Stored by an older version or another tool: the list shows the empty state.
    test::storeDefaults({ { "palvo.hiddenAppBundleIdentifiers", PlistValue(QStringList { "verinalt.Palvo" }) } });
    HiddenAppsSettingsViewModel model;
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.emptyText(), QStringLiteral("No apps are currently hidden from Palvo."));
}

TEST_F(HiddenAppsPane, ShowInPalvoRestoresTheAppEverywhere)
{
    auto& p = PalvoPreferences::shared();
    p.setAppHidden(QStringLiteral("com.example.mail"), true);
    p.setAppHidden(QStringLiteral("org.gone.App"), true);
    HiddenAppsSettingsViewModel model;
    ASSERT_EQ(model.rowCount(), 2);
    // Created after both apps are hidden, so the single signal expected below belongs to the
    // restoration.
    QSignalSpy changed(&model, &HiddenAppsSettingsViewModel::entriesChanged);

    model.restoreApp(QStringLiteral("com.example.mail"));
    test::runUntilIdle();
    EXPECT_FALSE(p.isAppHidden(QStringLiteral("com.example.mail")));
    EXPECT_EQ(test::storedValue("palvo.hiddenAppBundleIdentifiers"), PlistValue(QStringList { "org.gone.App" }));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0), HiddenAppsSettingsViewModel::BundleIdentifierRole).toString(), QStringLiteral("org.gone.App"));

    // Hidden again from the dock: the open pane lists it at once.
    p.setAppHidden(QStringLiteral("com.example.mail"), true);
    test::runUntilIdle();
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(HiddenAppsPane, IconsComeFromTheSharedCacheOnceFetched)
{
    const QString key = IconCacheService::bundleKey(QStringLiteral("com.example.mail"));
    // The key must be absent at first, or finding it later would not prove that settingsAppIcon()
    // put it there.
    EXPECT_FALSE(IconCacheService::shared().cache().contains(key));
    const QImage first = settingsAppIcon(QStringLiteral("com.example.mail"));
    EXPECT_FALSE(first.isNull());
    EXPECT_TRUE(IconCacheService::shared().cache().contains(key));
    // What the cache holds is what the pane shows, whatever the workspace would give now.
    QImage marked(4, 4, QImage::Format_ARGB32);
    marked.fill(Qt::red);
    // Replacing the cached image tells a cache hit from a new fetch: a plain red 4 by 4 image
    // comes back only if the cache is asked first.
    IconCacheService::shared().cache().setObject(key, marked);
    EXPECT_EQ(settingsAppIcon(QStringLiteral("com.example.mail")), marked);
    // Unknown applications get the generic application symbol.
    EXPECT_EQ(settingsAppIcon(QStringLiteral("org.gone.App")), IconCacheService::fallbackAppIcon());
}

} // namespace
