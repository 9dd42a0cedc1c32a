/*
 * Exercises what the tile store shows and when it rebuilds: its creation and end, the sections and
 * settings, the running order, pinning, widgets, folders, unique IDs and system Dock changes. The
 * usual pattern is to prepare a simulated desktop and preferences, create the store, run the event
 * loop until idle and compare the shown IDs. The idle run matters because changed settings,
 * launches and published states reach the store through the loop, while the store's own operations
 * rebuild before they return. Several tests count rebuilds or writes, so they settle the store
 * first and measure differences.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include "foundation/Shared.h"
#include "widget_data/MediaPlaybackService.h"
#include "workspace/WorkspaceService.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

const QString kFinderTile = QStringLiteral("pinned:com.apple.finder");

// The ids after "divider:trailing".
QStringList trailingPart()
{
    // Read once, so the index and the part taken from it belong to the same list.
    const QStringList all = shownIDs();
    const qsizetype divider = all.indexOf(QStringLiteral("divider:trailing"));
    // Without the divider the result is empty rather than the whole list, since indexOf gives -1
    // and -1 + 1 would start at 0.
    return divider < 0 ? QStringList {} : all.mid(divider + 1);
}

// Gives bundle identifiers instead of tile IDs: the 8 characters cut off are "running:". Neither
// "divider:running" nor "folder-running:..." starts with that prefix, so they are left out.
QStringList runningIDs()
{
    QStringList result;
    for (const QString& id : shownIDs())
        if (id.startsWith(QLatin1StringView("running:")))
            result.append(id.mid(8));
    return result;
}

// Gives -1 for an application that is not running.
std::int32_t pidOf(const std::shared_ptr<SimDesktop>& desktop, const char* bundleIdentifier) { return desktop->pidOf(QString::fromLatin1(bundleIdentifier)).value_or(-1); }

// Everything after the title is left empty except a fixed time, so the title alone decides whether
// the state counts as having content.
MediaPlaybackState playing(const QString& bundleIdentifier, const QString& title)
{
    return { bundleIdentifier, bundleIdentifier, title, {}, std::nullopt, QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC) };
}

} // namespace

// ---- Creation ----

TEST(TileStoreCreation, RebuildsOnceForTheMirrorAndOncePerLoopThenOncePerSubscription)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").install();
    TileStore& store = TileStore::shared();
    // Read before the event loop runs, so these are the rebuilds made during creation itself: 1
    // for the mirror and 6 for the loops.
    EXPECT_EQ(store.rebuildCount(), 7) << "the mirror's reading and the first run of each of the six loops";
    runUntilIdle();
    // The three subscriptions deliver their current values through the event loop, one rebuild
    // each: 7 + 3 = 10.
    EXPECT_EQ(store.rebuildCount(), 10) << "the current values of the running applications, the minimized windows and the now-playing states";
    EXPECT_EQ(shownIDs(), (QStringList { kFinderTile, "divider:running", "running:com.example.one", "divider:trailing", "trailing:trash" }));
}

TEST(TileStoreCreation, ASettingEveryRebuildReadsWakesAllSixLoops)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").installedApp("com.example.two", "Two").install();
    TileStore& store = TileStore::shared();
    // Lets the rebuilds left over from creation finish, so that the differences below count
    // nothing but the changes made here.
    runUntilIdle();
    auto& prefs = PalvoPreferences::shared();

    int before = store.rebuildCount();
    prefs.showsRunningApps.set(false);
    // The setting ends at the value it started with, yet the loops still wake; two changes before
    // the idle run make 6 rebuilds and not 12.
    prefs.showsRunningApps.set(true);
    runUntilIdle();
    EXPECT_EQ(store.rebuildCount(), before + 6) << "each loop once, however many changes came before its run";

    before = store.rebuildCount();
    prefs.showsGroupedOpenedAppsInDock.set(false);
    runUntilIdle();
    EXPECT_EQ(store.rebuildCount(), before + 1) << "without application folders only its own loop reads it";

    before = store.rebuildCount();
    EXPECT_TRUE(store.setAppPinned(QStringLiteral("com.example.two"), true));
    // Counted without an idle run, so only the rebuild made inside the call is seen, not those the
    // stored change may cause later.
    EXPECT_EQ(store.rebuildCount(), before + 1) << "an operation rebuilds before it returns";
}

// Writes are counted to make sure that an unchanged set is not stored again.
TEST(TileStoreCreation, ExpandedFoldersAreReadAndWrittenOnlyWhenChanged)
{
    auto desktop = SimDesktopBuilder().install();
    TileStore& store = TileStore::shared();
    const QString key = QString::fromLatin1(TileStore::kExpandedInlineAppFolderIDsKey);
    EXPECT_TRUE(store.expandedInlineAppFolderIDs().empty());
    // An invalid value means the key is absent, not that an empty list was stored.
    EXPECT_FALSE(storedValue(key).isValid()) << "loading writes nothing";

    const int writes = writeCount();
    // The set is already empty, so this assignment changes nothing and must not write.
    store.setExpandedInlineAppFolderIDs({});
    EXPECT_EQ(writeCount(), writes);
    store.setExpandedInlineAppFolderIDs({ QStringLiteral("custom:B"), QStringLiteral("custom:A") });
    // The IDs were passed as B, A and are stored as A, B: the set is sorted, so the stored list
    // does not depend on the order given.
    EXPECT_EQ(storedValue(key).asStringList(), (QStringList { "custom:A", "custom:B" }));
    const int afterWrite = writeCount();
    // The same members in another order form an equal set, so no write follows.
    store.setExpandedInlineAppFolderIDs({ QStringLiteral("custom:A"), QStringLiteral("custom:B") });
    EXPECT_EQ(writeCount(), afterWrite);
}

TEST(TileStoreCreation, ExpandedFoldersStoredEarlierAreLoaded)
{
    // Has to happen before the store is created, since the stored list is read then. The repeated
    // "custom:A" collapses because the IDs are kept in a set.
    storeDefaults({ { QString::fromLatin1(TileStore::kExpandedInlineAppFolderIDsKey), PlistValue(QStringList { "custom:A", "custom:A", "custom:B" }) } });
    auto desktop = SimDesktopBuilder().install();
    EXPECT_EQ(TileStore::shared().expandedInlineAppFolderIDs(), (std::set<QString> { "custom:A", "custom:B" }));
}

// Destroying the store must undo its observer and its subscription, and work already queued for it
// must not run on it or bring a new one into being.
TEST(TileStoreCreation, AStoreThatIsGoneLeavesNothingBehind)
{
    auto desktop = SimDesktopBuilder().app("com.example.one", "One").installedApp("com.example.two", "Two").install();
    (void)TileStore::shared();
    runUntilIdle();
    const QString notification = QString::fromLatin1(TileStore::kSystemDockChangedNotification);
    EXPECT_EQ(desktop->distributedNotifications().observerCount(notification), 1);
    // Includes the store's own subscription, so one fewer is expected afterwards.
    const auto subscribers = WorkspaceService::shared().runningApps().subscriberCount();

    // A launch and a system Dock change are pending when the store goes.
    desktop->launch(QStringLiteral("com.example.two"));
    desktop->setSystemDockPreference(QStringLiteral("persistent-apps"), PlistValue(PlistValue::Array {}));
    SharedInstances::remove<TileStore>();
    // Delivers the launch and the Dock change queued above, now that the store no longer exists.
    runUntilIdle();
    EXPECT_EQ(desktop->distributedNotifications().observerCount(notification), 0);
    EXPECT_EQ(WorkspaceService::shared().runningApps().subscriberCount(), subscribers - 1);
    // A late callback that asked for the shared store would have created it again, and this check
    // would notice.
    EXPECT_FALSE(SharedInstances::exists<TileStore>());
}

// ---- The sections ----

TEST(TileStoreSections, NothingStoredGivesFinderDividerAndTrash)
{
    auto desktop = SimDesktopBuilder().install();
    (void)TileStore::shared();
    runUntilIdle();
    // With no application running there is no "divider:running" either; that divider comes with
    // the running section.
    EXPECT_EQ(shownIDs(), (QStringList { kFinderTile, "divider:trailing", "trailing:trash" }));
    // The Finder's tile does not depend on an installed application: it is made with this name all
    // the same.
    EXPECT_EQ(TileStore::shared().tiles().get().first().content.app()->displayName, QStringLiteral("Finder")) << "no Finder installed";

    auto& prefs = PalvoPreferences::shared();
    prefs.enablesShelveMode.set(true);
    runUntilIdle();
    EXPECT_EQ(shownIDs(), QStringList { "divider:trailing" }) << "shelve mode hides both by default; the divider stays";
}

// Each row sets all five settings, so no row depends on what the one before it left. One store
// lives through them all, which also tests changing back and forth.
TEST(TileStoreSections, FollowShelveSeparatorAndRunningSettings)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.a", "Alpha").app("com.example.b", "Beta").install();
    setPinned({ appItem("com.example.a") });
    (void)TileStore::shared();
    auto& prefs = PalvoPreferences::shared();

    struct Row {
        const char* name;
        bool shelve, shelveHidesFinder, shelveHidesTrash, separator, showsRunning;
        QStringList expected;
    };
    const QString a = QStringLiteral("pinned:app:com.example.a");
    const QString b = QStringLiteral("running:com.example.b");
    // The running divider needs both a running tile to show and the separator setting. The two
    // shelve hides act only while shelve mode is on, as the first row shows.
    const Row rows[] = {
        { "defaults (shelve hides are on but shelve is off)", false, true, true, true, true, { kFinderTile, a, "divider:running", b, "divider:trailing", "trailing:trash" } },
        { "shelve hides both", true, true, true, true, true, { a, "divider:running", b, "divider:trailing" } },
        { "shelve hides the Finder only", true, true, false, true, true, { a, "divider:running", b, "divider:trailing", "trailing:trash" } },
        { "separator off: running joins the pinned section", false, true, true, false, true, { kFinderTile, a, b, "divider:trailing", "trailing:trash" } },
        { "running off", false, true, true, true, false, { kFinderTile, a, "divider:trailing", "trailing:trash" } },
        { "running and separator off", false, true, true, false, false, { kFinderTile, a, "divider:trailing", "trailing:trash" } },
    };
    for (const Row& row : rows) {
        prefs.enablesShelveMode.set(row.shelve);
        prefs.shelveHidesFinder.set(row.shelveHidesFinder);
        prefs.shelveHidesTrash.set(row.shelveHidesTrash);
        prefs.showsActivePinnedSeparator.set(row.separator);
        prefs.showsRunningApps.set(row.showsRunning);
        runUntilIdle();
        EXPECT_EQ(shownIDs(), row.expected) << row.name;
    }
}

// Five applications run, but only the free one gets a "running:" tile: the others are the Finder,
// pinned, in a pinned folder or hidden.
TEST(TileStoreSections, PinnedFolderMembersHiddenAppsAndTheFinderNeverRunAsTheirOwnTiles)
{
    auto desktop = SimDesktopBuilder()
                       .app("com.apple.finder", "Finder")
                       .app("com.example.pinned", "Pinned")
                       .app("com.example.member", "Member")
                       .installedApp("com.example.other", "Other")
                       .app("com.example.hidden", "Hidden")
                       .app("com.example.free", "Free")
                       .install();
    // The Finder is stored as a pinned item as well, and must still appear just once, under its
    // own tile ID.
    setPinned({ appItem("com.apple.finder"), appItem("com.example.pinned"), folderItem("custom:F", { "com.example.member", "com.example.other" }) });
    PalvoPreferences::shared().hiddenAppBundleIdentifiers.set({ "com.example.hidden" });
    (void)TileStore::shared();
    runUntilIdle();
    // The running folder member appears behind its folder with an ID that names both. The other
    // member is not running and has no tile, and the hidden application appears nowhere.
    EXPECT_EQ(shownIDs(),
        (QStringList { kFinderTile, "pinned:app:com.example.pinned", "pinned:custom:F", "folder-running:custom:F:com.example.member", "divider:running",
            "running:com.example.free", "divider:trailing", "trailing:trash" }));
}

// A minimized window takes its place from the Trash and not from the end of the section, so it can
// stand between stored folders.
TEST(TileStoreSections, MinimizedWindowsStandBeforeTheFirstTrash)
{
    auto desktop = SimDesktopBuilder().app("com.example.doc", "Doc").window(SimWindowSetup::titled("Letter").setMinimized()).install();
    // The Trash is stored in the middle; with the Trash last, placing the window at the end of the
    // folders would look the same.
    setTrailing({ folderTrailingItem("A", "/tmp/a"), TrailingTileItem::makeTrash(), folderTrailingItem("B", "/tmp/b") });
    (void)TileStore::shared();
    runUntilIdle();
    // The next line takes the first window, which requires the list not to be empty.
    ASSERT_EQ(WorkspaceService::shared().minimizedWindows().get().size(), 1);
    const QString window = QStringLiteral("minimized-window:") + WorkspaceService::shared().minimizedWindows().get().first().previewIdentifier();
    EXPECT_TRUE(window.startsWith(QLatin1StringView("minimized-window:ax:")));
    EXPECT_EQ(trailingPart(), (QStringList { "trailing:A", window, "trailing:trash", "trailing:B" }));

    auto& prefs = PalvoPreferences::shared();
    prefs.enablesShelveMode.set(true);
    runUntilIdle();
    EXPECT_EQ(trailingPart(), (QStringList { "trailing:A", window, "trailing:B" })) << "where the hidden Trash would be";

    prefs.enablesShelveMode.set(false);
    prefs.showsMinimizedWindows.set(false);
    runUntilIdle();
    EXPECT_EQ(trailingPart(), (QStringList { "trailing:A", "trailing:trash", "trailing:B" }));

    prefs.showsMinimizedWindows.set(true);
    // Now the Trash has no stored item. The window goes in front of the one the store adds itself.
    setTrailing({ folderTrailingItem("A", "/tmp/a") });
    runUntilIdle();
    EXPECT_EQ(trailingPart(), (QStringList { "trailing:A", window, "trailing:trash" })) << "the Trash is added when none is stored";
}

// ---- The running order ----

TEST(TileStoreRunningOrder, ShownApplicationsKeepTheirPlacesAndTheLastOneLingers)
{
    auto desktop = SimDesktopBuilder()
                       .app("com.example.a", "A")
                       .app("com.example.b", "B")
                       .app("com.example.c", "C")
                       .installedApp("com.example.d", "D")
                       .installedApp("com.example.e", "E")
                       .install();
    TileStore& store = TileStore::shared();
    runUntilIdle();
    EXPECT_EQ(runningIDs(), (QStringList { "com.example.a", "com.example.b", "com.example.c" }));

    // Moves the clock on so that the next launch is later than those of the applications already
    // shown.
    advance(60);
    desktop->launch(QStringLiteral("com.example.d"));
    runUntilIdle();
    EXPECT_EQ(runningIDs(), (QStringList { "com.example.a", "com.example.b", "com.example.c", "com.example.d" }));

    // B has others after it in the order, so its tile goes with its process: a, b, c, d becomes a,
    // c, d.
    desktop->terminate(pidOf(desktop, "com.example.b"));
    runUntilIdle();
    EXPECT_EQ(runningIDs(), (QStringList { "com.example.a", "com.example.c", "com.example.d" })) << "one from the middle leaves at once";

    // D is at the end of the order and keeps its tile after quitting, so the list does not change
    // although d no longer runs.
    desktop->terminate(pidOf(desktop, "com.example.d"));
    runUntilIdle();
    EXPECT_EQ(runningIDs(), (QStringList { "com.example.a", "com.example.c", "com.example.d" })) << "the last one shown stays";

    advance(60);
    // E takes over the last place, and d, which lingered only as the last one, is dropped: a, c, d
    // becomes a, c, e.
    desktop->launch(QStringLiteral("com.example.e"));
    runUntilIdle();
    EXPECT_EQ(runningIDs(), (QStringList { "com.example.a", "com.example.c", "com.example.e" })) << "until one launched later is shown";

    EXPECT_TRUE(store.setAppPinned(QStringLiteral("com.example.a"), true));
    runUntilIdle();
    EXPECT_EQ(runningIDs(), (QStringList { "com.example.c", "com.example.e" })) << "pinned applications leave the running order";
    // Hiding works like pinning here: the application leaves the running section while its process
    // goes on, and the rest keep their order.
    PalvoPreferences::shared().setAppHidden(QStringLiteral("com.example.c"), true);
    runUntilIdle();
    EXPECT_EQ(runningIDs(), QStringList { "com.example.e" });
}

// The setting filters what is shown, not the running order behind it. The order still holds the
// application that quit, which is why turning the setting off can bring it back.
TEST(TileStoreRunningOrder, HidingRecentApplicationsDropsTheLingeringOne)
{
    auto desktop = SimDesktopBuilder().app("com.example.a", "A").app("com.example.b", "B").install();
    PalvoPreferences::shared().hidesRecentApps.set(true);
    TileStore& store = TileStore::shared();
    runUntilIdle();
    desktop->terminate(pidOf(desktop, "com.example.b"));
    runUntilIdle();
    EXPECT_EQ(runningIDs(), QStringList { "com.example.a" });
    // The size is asserted because the next line reads the last element.
    ASSERT_EQ(store.displayedRunning().size(), 2) << "the order still keeps it";
    EXPECT_EQ(store.displayedRunning().last().bundleIdentifier, QStringLiteral("com.example.b"));

    // Nothing is launched in between: b returns to its old place straight from the order that was
    // kept.
    PalvoPreferences::shared().hidesRecentApps.set(false);
    runUntilIdle();
    EXPECT_EQ(runningIDs(), (QStringList { "com.example.a", "com.example.b" }));
}

// ---- Pinning ----

TEST(TileStorePinning, PinsAndUnpinsApplicationItemsOnly)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.a", "A").installedApp("com.example.m", "M").installedApp("com.example.n", "N").install();
    const PinnedTileItem folder = folderItem("custom:F", { "com.example.m", "com.example.n" });
    // The application is stored twice around the folder, which lets the test see that unpinning
    // takes every application item and leaves the folder.
    setPinned({ appItem("com.example.a"), folder, appItem("com.example.a") });
    TileStore& store = TileStore::shared();
    auto& prefs = PalvoPreferences::shared();

    // The Finder and an empty identifier are refused in both directions, so neither can be pinned
    // nor unpinned.
    for (bool pin : { true, false }) {
        EXPECT_FALSE(store.setAppPinned(QStringLiteral("com.apple.finder"), pin));
        EXPECT_FALSE(store.setAppPinned(QString(), pin));
    }
    EXPECT_FALSE(store.setAppPinned(QStringLiteral("com.example.a"), true)) << "already has an app item";
    EXPECT_FALSE(store.setAppPinned(QStringLiteral("com.example.m"), false)) << "only inside a folder";
    // Four kinds of refused call have passed by now, and the three stored items must all still be
    // there.
    EXPECT_EQ(prefs.pinnedItems().size(), 3u);

    // Being in a pinned folder counts as pinned for isAppPinned; isAppInPinnedFolder tells the two
    // apart.
    EXPECT_TRUE(store.isAppPinned(QStringLiteral("com.example.m")));
    EXPECT_TRUE(store.isAppInPinnedFolder(QStringLiteral("com.example.m")));
    EXPECT_FALSE(store.isAppInPinnedFolder(QStringLiteral("com.example.a")));
    EXPECT_FALSE(store.isAppInPinnedFolder(QString()));

    const int rebuilds = store.rebuildCount();
    EXPECT_TRUE(store.setAppPinned(QStringLiteral("com.example.m"), true)) << "a folder member gets its own item";
    EXPECT_EQ(store.rebuildCount(), rebuilds + 1) << "the operation rebuilds before it returns";
    // A newly pinned application goes to the end. The folder keeps m as a member, so m is now
    // pinned in both ways.
    EXPECT_EQ(prefs.pinnedItems().back(), appItem("com.example.m"));
    EXPECT_TRUE(shownIDs().contains(QStringLiteral("pinned:app:com.example.m")));

    EXPECT_TRUE(store.setAppPinned(QStringLiteral("com.example.a"), false));
    EXPECT_EQ(prefs.pinnedItems(), (std::vector<PinnedTileItem> { folder, appItem("com.example.m") })) << "both app items go; the folder stays";
    // True again only if some item or folder still named the application; here both of its items
    // are gone and it is in no folder.
    EXPECT_FALSE(store.isAppPinned(QStringLiteral("com.example.a")));
}

// Members of a pinned folder show their icon, so a widget display stored for them is removed once
// the folder is stored. Displays of other applications stay.
TEST(TileStorePinning, StoringFolderMembersDropsTheirWidgetDisplays)
{
    auto desktop = SimDesktopBuilder().installedApp("com.example.m", "M").installedApp("com.example.n", "N").install();
    auto& prefs = PalvoPreferences::shared();
    const AppWidgetDisplay memberDisplay { QStringLiteral("com.example.m"), WidgetKind::calendar(), TileSpan::two };
    const AppWidgetDisplay otherDisplay { QStringLiteral("com.example.x"), WidgetKind::weather(), TileSpan::one };
    prefs.appWidgetDisplays.set({ memberDisplay, otherDisplay });
    (void)TileStore::shared();
    runUntilIdle();
    // Starting the store prunes nothing here, because no folder is pinned yet. The removal below
    // is therefore due to the folder.
    EXPECT_EQ(prefs.appWidgetDisplays().size(), 2u);

    // Written directly to the preferences and not through a store operation: the store reacts to
    // the changed items by itself in the idle run.
    setPinned({ folderItem("custom:F", { "com.example.m", "com.example.n" }) });
    runUntilIdle();
    EXPECT_EQ(prefs.appWidgetDisplays(), std::vector<AppWidgetDisplay> { otherDisplay });
    // Looks at the raw stored bytes, since the value read through the preferences does not show by
    // itself that the removal was written.
    const auto stored = storedValue(QStringLiteral("palvo.appWidgetDisplays")).asData();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains("com.example.m")) << "the removal is stored";
}

// ---- Widgets next to and on application tiles ----

TEST(TileStoreWidgets, PlacedWidgetsFollowTheirApplicationExceptNowPlaying)
{
    // The calendar is pinned but not running and the player is running but not pinned, which
    // covers a widget next to each sort of tile.
    auto desktop = SimDesktopBuilder().installedApp("com.apple.iCal", "Calendar").app("com.example.player", "Player").install();
    setPinned({ appItem("com.apple.iCal") });
    auto& prefs = PalvoPreferences::shared();
    // The player has two placements. Weather gets a tile behind the player's; now-playing gets
    // none.
    prefs.widgetPlacements.set({ { WidgetKind::calendar(), QStringLiteral("com.apple.iCal"), TileSpan::two },
        { WidgetKind::nowPlaying(), QStringLiteral("com.example.player"), TileSpan::three },
        { WidgetKind::weather(), QStringLiteral("com.example.player"), TileSpan::one } });
    TileStore& store = TileStore::shared();
    runUntilIdle();
    EXPECT_EQ(shownIDs(),
        (QStringList { kFinderTile, "pinned:app:com.apple.iCal", "widget:com.apple.iCal:calendar", "divider:running", "running:com.example.player",
            "widget:com.example.player:weather", "divider:trailing", "trailing:trash" }));
    // Index 2 is the widget, after the Finder at 0 and the calendar application at 1.
    const WidgetTile* placed = store.tiles().get()[2].content.widget();
    ASSERT_TRUE(placed);
    // The identifier is the owner and the kind joined by a colon; the tile ID puts "widget:" in
    // front of it.
    EXPECT_EQ(*placed, (WidgetTile { "com.apple.iCal:calendar", "Calendar", WidgetKind::calendar(), "com.apple.iCal", TileSpan::two }));

    prefs.showsActivePinnedSeparator.set(false);
    runUntilIdle();
    // Without the separator the player moves up to index 3, straight after the calendar widget,
    // and its own widget still follows it at 4.
    EXPECT_EQ(shownIDs().mid(3, 2), (QStringList { "running:com.example.player", "widget:com.example.player:weather" }));

    prefs.setAppHidden(QStringLiteral("com.apple.iCal"), true);
    runUntilIdle();
    // The placement stays stored, but its tile needs the owner's tile to stand next to and goes
    // with it.
    EXPECT_FALSE(shownIDs().contains(QStringLiteral("widget:com.apple.iCal:calendar")));
}

TEST(TileStoreWidgets, ApplicationTilesShowTheirWidgetUnlessInAFolderOrWithoutNowPlayingContent)
{
    auto desktop = SimDesktopBuilder()
                       .installedApp("com.apple.iCal", "Calendar")
                       .installedApp("com.example.m", "M")
                       .installedApp("com.example.n", "N")
                       .installedApp("com.example.player", "Player")
                       .install();
    // "com.example.m" has its own item and is also in the folder. The folder decides: even its
    // separate tile shows no widget.
    setPinned({ appItem("com.apple.iCal"), appItem("com.example.player"), folderItem("custom:F", { "com.example.m", "com.example.n" }),
        appItem("com.example.m") });
    TileStore& store = TileStore::shared();
    auto& prefs = PalvoPreferences::shared();
    // Set after the folder was stored, so the store's pruning does not take it away.
    prefs.appWidgetDisplays.set({ { QStringLiteral("com.apple.iCal"), WidgetKind::calendarDate(), TileSpan::one },
        { QStringLiteral("com.example.m"), WidgetKind::weather(), TileSpan::two },
        { QStringLiteral("com.example.player"), WidgetKind::nowPlaying(), TileSpan::three } });
    runUntilIdle();

    // Returns a copy, because the store makes its tiles again between the calls. A missing tile is
    // recorded as a failure and an empty tile returned, so the remaining checks still run.
    const auto tileOf = [&store](const char* id) -> AppTile {
        for (const Tile& tile : store.tiles().get())
            if (tile.id == QLatin1StringView(id) && tile.content.app())
                return *tile.content.app();
        ADD_FAILURE() << id;
        return {};
    };
    EXPECT_EQ(tileOf("pinned:app:com.apple.iCal").displayedWidget,
        (WidgetTile { "com.apple.iCal:calendarDate", "Date", WidgetKind::calendarDate(), "com.apple.iCal", TileSpan::one }));
    // The widget's name is "Date", but the tile keeps the name of its application.
    EXPECT_EQ(tileOf("pinned:app:com.apple.iCal").displayName, QStringLiteral("Calendar"));
    EXPECT_FALSE(tileOf("pinned:app:com.example.m").displayedWidget) << "a member of a pinned folder shows its icon";
    EXPECT_FALSE(tileOf("pinned:app:com.example.player").displayedWidget) << "no now-playing content";

    // The display was stored all along; publishing a state with a title is what makes the widget
    // appear.
    MediaPlaybackService::shared().publishStates({ { QStringLiteral("com.example.player"), playing(QStringLiteral("com.example.player"), "Song") } });
    runUntilIdle();
    // Asserted because the next line reads through the optional.
    ASSERT_TRUE(tileOf("pinned:app:com.example.player").displayedWidget);
    EXPECT_EQ(tileOf("pinned:app:com.example.player").displayedWidget->identifier, QStringLiteral("com.example.player:nowPlaying"));

    // The player still has a state, but with an empty title nothing is left to show, so the tile
    // goes back to its icon.
    MediaPlaybackService::shared().publishStates({ { QStringLiteral("com.example.player"), playing(QStringLiteral("com.example.player"), QString()) } });
    runUntilIdle();
    EXPECT_FALSE(tileOf("pinned:app:com.example.player").displayedWidget) << "a state without title, artist or artwork";
}

// This display belongs to the program itself and not to a player, so any player with content makes
// it count as shown.
TEST(TileStoreWidgets, OwnNowPlayingTileFollowsTheCurrentPlayer)
{
    auto desktop = SimDesktopBuilder().install();
    TileStore& store = TileStore::shared();
    const AppWidgetDisplay display { QStringLiteral("verinalt.Palvo.now-playing"), WidgetKind::nowPlaying(), TileSpan::three };
    EXPECT_FALSE(store.isAppWidgetDisplayShown(display));
    MediaPlaybackService::shared().publishStates({ { QStringLiteral("com.example.any"), playing(QStringLiteral("com.example.any"), "Song") } });
    // No idle run is needed after publishing: the answer comes from the current states and not
    // from the tiles last built.
    EXPECT_TRUE(store.isAppWidgetDisplayShown(display));
    // A weather display does not depend on playback, not even for an application that is not
    // installed.
    EXPECT_TRUE(store.isAppWidgetDisplayShown({ QStringLiteral("com.example.none"), WidgetKind::weather(), TileSpan::one }));
}

// ---- Application folders ----

TEST(TileStoreFolders, InlineFoldersShowAllMembersOnlyWhenExpandedGroupedOnesTheirRunningMembers)
{
    // M and r run, n does not, and n is a member of both folders. This separates the rule for
    // running members from the rule for expanded folders.
    auto desktop = SimDesktopBuilder().app("com.example.m", "M").installedApp("com.example.n", "N").app("com.example.r", "R").install();
    setPinned({ folderItem("custom:I", { "com.example.m", "com.example.n" }, FolderTileContentViewMode::inline_),
        folderItem("custom:G", { "com.example.n", "com.example.r" }) });
    auto& prefs = PalvoPreferences::shared();
    prefs.widgetPlacements.set({ { WidgetKind::weather(), QStringLiteral("com.example.r"), TileSpan::one } });
    TileStore& store = TileStore::shared();
    runUntilIdle();
    // The inline folder is collapsed, so its running member m has no tile at all, not even in the
    // running section. The grid folder shows r, and the widget placed with r follows it.
    EXPECT_EQ(shownIDs(),
        (QStringList { kFinderTile, "pinned:custom:I", "pinned:custom:G", "folder-running:custom:G:com.example.r", "widget:com.example.r:weather",
            "divider:trailing", "trailing:trash" }));

    // Expanded, the inline folder shows m and also n, which is not running.
    store.setExpandedInlineAppFolderIDs({ QStringLiteral("custom:I") });
    // Turning this off takes away the running members of the grid folder only. R then gets no
    // running tile instead, and its widget goes with it.
    prefs.showsGroupedOpenedAppsInDock.set(false);
    runUntilIdle();
    EXPECT_EQ(shownIDs(),
        (QStringList { kFinderTile, "pinned:custom:I", "folder-running:custom:I:com.example.m", "folder-running:custom:I:com.example.n", "pinned:custom:G",
            "divider:trailing", "trailing:trash" }));
}

// ---- Tile ids stay unique ----

TEST(TileStoreIdentifiers, RepeatedStoredEntriesShowOneTilePerID)
{
    // M runs and is listed twice in the folder, so without a check its "folder-running" tile would
    // appear twice.
    auto desktop = SimDesktopBuilder().installedApp("com.example.a", "A").app("com.example.m", "M").installedApp("com.example.n", "N").install();
    // An imported duplicate, a folder listing a member twice and two equal placements.
    setPinned({ appItem("com.example.a"), appItem("com.example.a"), folderItem("custom:F", { "com.example.m", "com.example.n", "com.example.m" }) });
    auto& prefs = PalvoPreferences::shared();
    const WidgetPlacement placement { WidgetKind::weather(), QStringLiteral("com.example.a"), TileSpan::one };
    prefs.widgetPlacements.set({ placement, placement });
    TileStore& store = TileStore::shared();
    runUntilIdle();
    // For each repeated ID the first tile is kept in its place and later ones are left out, which
    // also covers the widget placed twice.
    EXPECT_EQ(shownIDs(),
        (QStringList { kFinderTile, "pinned:app:com.example.a", "widget:com.example.a:weather", "pinned:custom:F", "folder-running:custom:F:com.example.m",
            "divider:trailing", "trailing:trash" }));
    // Duplicates are dropped from what is shown and not from the section's own list, so that list
    // still matches the stored items one to one, as a complete reorder needs.
    EXPECT_EQ(store.pinnedTiles().size(), 3) << "the stored items all stay and each still makes its tile";
    EXPECT_EQ(prefs.pinnedItems().size(), 3u);
}

// ---- The system Dock's change notification ----

TEST(TileStoreSystemDock, ANotificationReadsTheSystemDockAgainWithoutStoringAnything)
{
    // The application is in the system Dock as well as pinned here, so a changed label in the
    // system Dock can reach a tile that already exists.
    auto desktop = SimDesktopBuilder().app("com.example.a", "Alpha").systemDockItems({ "com.example.a" }).install();
    setPinned({ appItem("com.example.a") });
    TileStore& store = TileStore::shared();
    runUntilIdle();
    EXPECT_EQ(store.pinnedTiles().first().content.app()->displayName, QStringLiteral("Alpha"));
    // Kept to compare with at the end: the change may alter the tile, but not the stored items.
    const auto pinned = PalvoPreferences::shared().pinnedItems();

    // The same bundle identifier with another label, so any new name on the tile must come from
    // this entry and not from the installed application.
    PlistValue::Dictionary data { { "bundle-identifier", PlistValue("com.example.a") }, { "file-label", PlistValue("Renamed") } };
    PlistValue::Dictionary entry { { "GUID", PlistValue(7) }, { "tile-type", PlistValue("file-tile") }, { "tile-data", PlistValue(std::move(data)) } };
    // Changing the preference also makes the simulated desktop announce it; the store handles that
    // in the idle run.
    desktop->setSystemDockPreference(QStringLiteral("persistent-apps"), PlistValue(PlistValue::Array { PlistValue(std::move(entry)) }));
    runUntilIdle();
    // The mirrored tile takes its ID from the entry's GUID, the number 7 becoming the text "7".
    EXPECT_EQ(lookup(store.dockPinnedTilesByBundleIdentifier(), QStringLiteral("com.example.a"))->id, QStringLiteral("7"));
    // Index 1 is the pinned application, after the Finder. Its name now comes from the Dock's
    // label instead of "Alpha".
    EXPECT_EQ(store.tiles().get()[1].content.app()->displayName, QStringLiteral("Renamed"));
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems(), pinned);
}
