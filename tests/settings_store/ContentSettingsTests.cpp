// The dock's content: icon overrides, tile icons, hidden applications, the pinned items
// with their legacy list, and the layout handed to the active profile.
#include "settings_store/PalvoPreferences.h"

#include "foundation/Log.h"
#include "platform/UsageReporting.h"
#include "profiles/ProfileService.h"
#include "tests/settings_store/SettingsTestSupport.h"

#include <gtest/gtest.h>

namespace palvo {
namespace {

using test::storedValue;

// Lists that make up the dock's content. The tests change them through the shared preferences and
// compare both the value in memory and the stored form.
class ContentSettings : public ::testing::Test {
protected:
    void SetUp() override { system = test::installSystemDoubles(); }
    PalvoPreferences& prefs() { return PalvoPreferences::shared(); }

    // A pinned item that is not an application itself but holds two, x and y. They must not turn
    // up in the legacy list.
    static PinnedTileItem appFolder()
    {
        PinnedTileItem item = PinnedTileItem::makeCustom(PinnedTileItemKind::appFolder);
        item.folderBundleIdentifiers = { QStringLiteral("x"), QStringLiteral("y") };
        return item;
    }
    // The JSON bytes as the store holds them. Comparing bytes makes the order of the entries part
    // of the check. The auto parameter lets it take pinned items as well as icon overrides.
    static QByteArray encoded(const auto& list) { return json::encode(json::encodeArray(list)); }

    test::SystemDoubles system;
};

// The legacy list keeps only the pinned applications, in their order: folder, com.a, weather
// widget, com.b becomes com.a, com.b.
TEST_F(ContentSettings, TheLegacyListFollowsThePinnedApplications)
{
    auto& p = prefs();
    const std::vector<PinnedTileItem> items { appFolder(), PinnedTileItem::makeApp(QStringLiteral("com.a")),
        PinnedTileItem::makeWidget(WidgetKind::weather(), QStringLiteral("o"), TileSpan::one),
        PinnedTileItem::makeApp(QStringLiteral("com.b")) };
    p.pinnedItems.set(items);
    EXPECT_EQ(p.pinnedAppBundleIdentifiers(), (QStringList { "com.a", "com.b" }));
    EXPECT_EQ(storedValue("palvo.pinnedAppBundleIdentifiers"), PlistValue(QStringList { "com.a", "com.b" }));
    EXPECT_EQ(storedValue("palvo.pinnedItems"), PlistValue(encoded(items)));

    // The baselines are taken before the same items are set again. An equal value must cause no
    // write, no notification and no change to the profiles.
    const int writes = test::writeCount();
    test::ChangeCounter legacyObserved([&] { p.pinnedAppBundleIdentifiers(); });
    const auto profilesBefore = ProfileService::shared().profiles.peek();
    p.pinnedItems.set(items);
    EXPECT_EQ(test::writeCount(), writes);
    EXPECT_EQ(legacyObserved.count(), 0);
    EXPECT_EQ(ProfileService::shared().profiles.peek(), profilesBefore);
}

TEST_F(ContentSettings, HiddenApplicationsAreAlwaysNormalized)
{
    auto& p = prefs();
    // Empty entries and repeats are dropped and the rest is sorted, so b, empty, A, b becomes A,
    // b.
    p.hiddenAppBundleIdentifiers.set({ QStringLiteral("b"), QString(), QStringLiteral("A"), QStringLiteral("b") });
    EXPECT_EQ(p.hiddenAppBundleIdentifiers(), (QStringList { "A", "b" }));
    EXPECT_EQ(storedValue("palvo.hiddenAppBundleIdentifiers"), PlistValue(QStringList { "A", "b" }));

    p.setAppHidden(QStringLiteral("c"), true);
    p.setAppHidden(QStringLiteral("A"), false);
    EXPECT_EQ(p.hiddenAppBundleIdentifiers(), (QStringList { "b", "c" }));

    // Palvo's own identifier is never put on the list, yet it is reported as hidden. Asking for it
    // and reading the list therefore give different answers.
    const QString own = PalvoPreferences::ownBundleIdentifier();
    p.setAppHidden(own, true);
    p.setAppHidden(QString(), true);
    EXPECT_EQ(p.hiddenAppBundleIdentifiers(), (QStringList { "b", "c" }));
    EXPECT_TRUE(p.isAppHidden(own));
    EXPECT_TRUE(p.isAppHidden(QStringLiteral("c")));
    // Identifiers are compared with their case: c is hidden, C is not.
    EXPECT_FALSE(p.isAppHidden(QStringLiteral("C")));
}

TEST_F(ContentSettings, AppIconOverridesStayOnePerApplicationInOrder)
{
    const AppIconOverride first { QStringLiteral("com.b"), QStringLiteral("/A.png"), std::nullopt };
    const AppIconOverride repeat { QStringLiteral("com.b"), QStringLiteral("/B.png"), 0.1 };
    // Written straight into the store, past the setters, which is how a repeated entry can get in.
    // Look-ups then return the first of the two.
    test::storeDefaults({ { "palvo.appIconOverrides", PlistValue(encoded(std::vector { first, repeat })) } });
    auto& p = prefs();
    EXPECT_EQ(p.appIconOverride(QStringLiteral("com.b")), first);

    // Neither this call nor the next may change the list: the first has no path, the second names
    // an application without an override. The size of 2 also shows that the repeat survives until
    // a change is accepted.
    p.setAppIconOverride(QStringLiteral("com.c"), QString(), std::nullopt);
    EXPECT_EQ(p.appIconOverrides().size(), 2u) << "an empty path changes nothing";
    p.setAppIconOverridePaddingFraction(QStringLiteral("com.none"), 0.3);
    EXPECT_EQ(p.appIconOverrides().size(), 2u);

    // An accepted change drops the repeat and puts the new entries in order, so Com.a lands before
    // com.b although it was added later.
    p.setAppIconOverride(QStringLiteral("Com.a"), QStringLiteral("/a.png"), 0.2);
    p.setAppIconOverride(QStringLiteral("com.c"), QStringLiteral("/c.png"), std::nullopt);
    const std::vector<AppIconOverride> expected { { QStringLiteral("Com.a"), QStringLiteral("/a.png"), 0.2 }, first,
        { QStringLiteral("com.c"), QStringLiteral("/c.png"), std::nullopt } };
    EXPECT_EQ(p.appIconOverrides(), expected);

    // Only the padding changes; the path stays that of the first entry.
    p.setAppIconOverridePaddingFraction(QStringLiteral("com.b"), 0.5);
    EXPECT_EQ(p.appIconOverride(QStringLiteral("com.b"))->paddingFraction, 0.5);
    EXPECT_EQ(p.appIconOverride(QStringLiteral("com.b"))->iconPath, QStringLiteral("/A.png"));

    p.removeAppIconOverride(QStringLiteral("com.b"));
    EXPECT_FALSE(p.appIconOverride(QStringLiteral("com.b")));
    // The removal must reach the store as well, not just the list in memory.
    EXPECT_EQ(storedValue("palvo.appIconOverrides"), PlistValue(encoded(p.appIconOverrides())));
}

// Same rule of one entry per key, but in a fixed order. The stored full1, full2, empty becomes
// empty, full1 once a change is made, with the first full icon kept.
TEST_F(ContentSettings, TrashOverridesKeepEmptyBeforeFull)
{
    const TrashIconOverride full1 { TrashIconState::full, QStringLiteral("/f1.png"), std::nullopt };
    const TrashIconOverride full2 { TrashIconState::full, QStringLiteral("/f2.png"), std::nullopt };
    const TrashIconOverride empty { TrashIconState::empty, QStringLiteral("/e.png"), std::nullopt };
    test::storeDefaults({ { "palvo.trashIconOverrides", PlistValue(encoded(std::vector { full1, full2, empty })) } });
    auto& p = prefs();
    EXPECT_EQ(p.trashIconOverride(TrashIconState::full), full1);
    p.setTrashIconOverridePaddingFraction(TrashIconState::empty, 0.25);
    const std::vector<TrashIconOverride> expected { { TrashIconState::empty, QStringLiteral("/e.png"), 0.25 }, full1 };
    EXPECT_EQ(p.trashIconOverrides(), expected);
}

TEST_F(ContentSettings, RepeatedFolderOverridesAreReported)
{
    const FolderIconOverride a { QStringLiteral("/f"), QStringLiteral("/1.png"), std::nullopt };
    const FolderIconOverride b { QStringLiteral("/f"), QStringLiteral("/2.png"), std::nullopt };
    // Three entries for one folder: the first is kept and the other two are the repeats, hence the
    // count of 2 and the path listed twice.
    test::storeDefaults({ { "palvo.folderIconOverrides", PlistValue(encoded(std::vector { a, b, b })) } });
    // The repeats also reach the usage reporting client as a data-integrity error.
    struct Reporter final : UsageReporter {
        void send(const StructuredLog& log) override { logs.append(log); }
        QList<StructuredLog> logs;
    };
    const auto reporter = std::make_shared<Reporter>();
    // Reporter and log capture are in place before the preferences are first used, so a report
    // cannot slip by whether it comes on loading or on the change.
    Platform::install<UsageReporter>(reporter);
    LogCapture log;
    auto& p = prefs();
    p.setFolderIconOverride(QStringLiteral("/g"), QStringLiteral("/3.png"), std::nullopt);
    // One entry for /f is left, plus the new /g.
    EXPECT_EQ(p.folderIconOverrides().size(), 2u);
    EXPECT_EQ(p.folderIconOverride(QStringLiteral("/f")), a);
    EXPECT_EQ(log.diagnostics(),
        QStringList { QStringLiteral(R"([Palvo] duplicate keys at PalvoPreferences.folderIconOverrides count=2 sample=["/f", "/f"])") });
    // An assertion that stops the test, since the next line takes the first element and needs one
    // to exist.
    ASSERT_EQ(reporter->logs.size(), 1);
    const StructuredLog& sent = reporter->logs.first();
    EXPECT_EQ(sent.level, LogLevel::Error);
    EXPECT_EQ(sent.message, QStringLiteral("Duplicate key collision"));
    EXPECT_EQ(sent.attribute("scope").toString(), QStringLiteral("data-integrity"));
    EXPECT_EQ(sent.attribute("site").toString(), QStringLiteral("PalvoPreferences.folderIconOverrides"));
    EXPECT_EQ(sent.attribute("count").toLongLong(), 2);
    // The report joins the sample with a comma, while the log line prints it as a quoted list.
    EXPECT_EQ(sent.attribute("sample").toString(), QStringLiteral("/f,/f"));
}

// The user's icon comes first, then the theme's, and a path counts only while its file exists.
TEST_F(ContentSettings, IconLookUpsNeedExistingFiles)
{
    auto& p = prefs();
    // The theme's settings are empty: its icon is found by the file name alone, com.app.png in the
    // assets folder.
    const QString folder = test::activateTheme(QStringLiteral("theme"), "{}");
    const QString themed = test::writeFile(QDir(folder).filePath("assets/com.app.png"));
    const QString mine = test::writeFile(test::temporaryPath("mine.png"));
    EXPECT_EQ(p.appIconURL(QStringLiteral("com.app")), QUrl::fromLocalFile(themed));
    p.setAppIconOverride(QStringLiteral("com.app"), mine, std::nullopt);
    EXPECT_EQ(p.appIconURL(QStringLiteral("com.app")), QUrl::fromLocalFile(mine));
    // The override stays set, but without its file the look-up falls back to the theme's icon.
    QFile::remove(mine);
    EXPECT_EQ(p.appIconURL(QStringLiteral("com.app")), QUrl::fromLocalFile(themed));

    // The padding is stored at once but has no effect until there is an icon to pad, so the
    // effective value stays 0 until the path is set.
    p.startMenuIconPaddingFraction.set(0.2);
    EXPECT_EQ(p.effectiveStartMenuIconPaddingFraction(), 0) << "no icon";
    p.startMenuIconPath.set(test::writeFile(test::temporaryPath("start.png")));
    EXPECT_EQ(p.effectiveStartMenuIconPaddingFraction(), 0.2);

    p.launchpadIconPath.set(QStringLiteral("/nowhere.png"));
    EXPECT_FALSE(p.launchpadIconURL());
    // Clearing the path removes the key instead of storing an empty text.
    p.launchpadIconPath.set(QString());
    EXPECT_FALSE(storedValue("palvo.launchpadIconPath").isValid());
}

// Five separate lists are changed, and each change has to arrive in the active profile without a
// call to save it.
TEST_F(ContentSettings, LayoutChangesAreWrittenIntoTheActiveProfile)
{
    auto& p = prefs();
    auto& profiles = ProfileService::shared();
    const auto trash = TrailingTileItem::makeTrash();
    p.trailingItems.set({ trash });
    p.widgetPlacements.set({ { WidgetKind::calendar(), QStringLiteral("com.apple.iCal"), TileSpan::two } });
    p.appWidgetDisplays.set({ { QStringLiteral("com.app"), WidgetKind::weather(), TileSpan::one } });
    p.setAppHidden(QStringLiteral("com.hidden"), true);
    p.pinnedItems.set({ PinnedTileItem::makeApp(QStringLiteral("com.a")) });

    // Read after the last change, so that it shows the end result of all five.
    const DockProfile& active = profiles.profiles().front();
    EXPECT_EQ(active.trailingItems, std::vector { trash });
    EXPECT_EQ(active.widgetPlacements.size(), 1u);
    EXPECT_EQ(active.appWidgetDisplays.size(), 1u);
    EXPECT_EQ(active.hiddenAppBundleIdentifiers, QStringList { "com.hidden" });
    EXPECT_EQ(active.pinnedItems, p.pinnedItems());
    // The stored JSON is parsed back and compared as a whole, which proves that the saved copy is
    // as current as the one in memory.
    const auto saved = DockProfile::fromJson(json::parse(*storedValue("palvo.profiles").asData()).toArray().first());
    EXPECT_EQ(saved, active);
}

// The opposite direction: a profile's layout flows into the settings, and those changes must not
// flow back into a profile as a user's edit would.
TEST_F(ContentSettings, ApplyingAProfileWritesTheStoreButNoProfile)
{
    auto& p = prefs();
    auto& profiles = ProfileService::shared();
    // A copy of the existing profile, so that only the ID, the pinned items and the hidden
    // applications differ.
    DockProfile other = profiles.profiles().front();
    other.id = QStringLiteral("other");
    other.pinnedItems = { PinnedTileItem::makeApp(QStringLiteral("com.x")), appFolder() };
    other.hiddenAppBundleIdentifiers = { QStringLiteral("z"), QStringLiteral("z"), QStringLiteral("a") };
    auto all = profiles.profiles.peek();
    all.push_back(other);
    profiles.profiles.set(all);
    // Saved before the baseline is taken, so any later difference in the stored profiles would
    // come from applying one.
    profiles.saveProfiles();
    const auto storedProfiles = storedValue("palvo.profiles");

    std::vector<bool> applyingDuringChange;
    test::ChangeCounter observed([&] { p.pinnedItems(); });
    // The callback reads the flag at the moment the pinned items change. It must be up by then,
    // and down again once the profile is applied.
    withObservationTracking([&] { p.pinnedItems(); }, [&] { applyingDuringChange.push_back(p.isApplyingProfile.peek()); });
    p.applyProfile(other);

    EXPECT_EQ(applyingDuringChange, std::vector { true });
    EXPECT_FALSE(p.isApplyingProfile());
    EXPECT_EQ(p.pinnedItems(), other.pinnedItems);
    // Applying normalizes the list as a direct change does: z, z, a becomes a, z. The profile
    // itself keeps its own z, z, a, as the comparison with the earlier list shows.
    EXPECT_EQ(p.hiddenAppBundleIdentifiers(), (QStringList { "a", "z" }));
    EXPECT_EQ(storedValue("palvo.pinnedAppBundleIdentifiers"), PlistValue(QStringList { "com.x" }));
    EXPECT_EQ(storedValue("palvo.pinnedItems"), PlistValue(encoded(other.pinnedItems)));
    EXPECT_EQ(profiles.profiles(), all) << "no profile was written back";
    EXPECT_EQ(storedValue("palvo.profiles"), storedProfiles);
}

} // namespace
} // namespace palvo
