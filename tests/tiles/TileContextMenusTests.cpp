/*
 * Checks the context menus that TileMenus builds for tiles and for the dock background, first as
 * text and then by running their entries. menuOf flattens a tile's menu into one string per entry,
 * which tables of cases compare with an expected outline. choose follows titles through submenus,
 * runs the handler and waits for idle; the tests then read the effect from the simulated desktop,
 * the preferences, the tile store or the recording classes. A menu reflects the state at the
 * moment it is built, so edges, preferences and installed services are set first, and a menu is
 * built again to see a change.
 */
#include "tests/tiles/TileViewModelTestSupport.h"

#include "dock_model/TileStore.h"
#include "foundation/Paths.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileMenuNeighbours.h"
#include "settings_store/SettingsNavigator.h"
#include "tiles/menus/TileContextMenus.h"
#include "platform/sim/SimScripting.h"
#include "tests/support/LinuxDesktopWords.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The expected lists below use this notation: two more spaces for each submenu level, > after a
// submenu's title, a check mark before an entry that is on, --- for a divider and (destructive)
// after an entry marked so. These marks are not part of the titles that find and choose compare:
// the line "  ✓ Keep in Dock" has the title "Keep in Dock".
QStringList outline(const QList<ContextAction>& actions) { return ContextAction::outline(actions); }

// Without a catalog the built-in menu is made. A given catalog is merged into an application's
// menu, replaces the file manager entries of a folder's menu, and is the whole menu of the Trash.
QStringList menuOf(const Tile& tile, quint64 flags = 0, std::optional<QList<ContextAction>> catalog = std::nullopt)
{
    return outline(TileMenus::contextActions(tile, flags, catalog));
}

// The entry reached by following titles through submenus.
const ContextAction* find(const QList<ContextAction>& actions, const QStringList& path)
{
    // The result points into the list passed in, so that list has to outlive it. The first entry
    // with a matching title wins on each level and there is no going back: a second entry of the
    // same title is not searched. A missing title gives null, and so does an empty path.
    const QList<ContextAction>* level = &actions;
    const ContextAction* found = nullptr;
    for (const QString& title : path) {
        found = nullptr;
        for (const ContextAction& entry : *level)
            if (entry.title == title) {
                found = &entry;
                break;
            }
        if (!found)
            return nullptr;
        // The next title is looked up among the children of the entry just found, so { "Options",
        // "Keep in Dock" } does not match an entry of the same name on the top level.
        level = &found->children;
    }
    return found;
}

void choose(const QList<ContextAction>& actions, const QStringList& path)
{
    const ContextAction* entry = find(actions, path);
    // A fatal assertion leaves only the function it stands in. On a wrong path the handler is not
    // called, but the calling test goes on and its later expectations may fail as a consequence.
    ASSERT_NE(entry, nullptr) << path.join(" > ").toStdString();
    entry->handler();
    runUntilIdle();
}

// Does not wait for idle: the menus built right after it are expected to follow the new edge
// already.
void setEdge(DockWindowPosition position) { PalvoPreferences::shared().windowPosition.set(position); }

// The two lists differ only in the check mark: the first is for an application stored in the dock,
// the second for one that merely runs or belongs to a folder.
const QStringList appOptions = { "Options >", "  ✓ Keep in Dock", "  Hide in Palvo", "  Show in Finder" };
const QStringList unpinnedOptions = { "Options >", "  Keep in Dock", "  Hide in Palvo", "  Show in Finder" };

// Answers the menus' questions from its public fields and writes each command into calls, in
// order, instead of carrying it out. A new instance has no join address, no reminders and no
// favourite state, so a test fills in just what its entries need.
class RecordingWidgetData final : public TileWidgetData {
public:
    std::optional<QUrl> joinURL;
    QList<ReminderMenuItem> reminders;
    std::optional<MediaFavoriteState> favorite;
    QStringList calls;

    std::optional<QUrl> nextEventQuickJoinURL() const override { return joinURL; }
    QList<ReminderMenuItem> openReminders() const override { return reminders; }
    // The owner is ignored: the same state is given for every player, and a test sees which owner
    // was meant from the recorded setFavorite call.
    std::optional<MediaFavoriteState> favoriteState(const QString&) const override { return favorite; }
    void completeReminder(const QString& identifier) override { calls << "complete " + identifier; }
    void refreshCalendar() override { calls << "refresh calendar"; }
    // The flag is formatted as a number, so switching a favourite off is recorded as "favorite 0"
    // followed by the owner.
    void setFavorite(bool favorite, const QString& owner) override { calls << QStringLiteral("favorite %1 %2").arg(favorite).arg(owner); }
};

// Records the commands instead of running them, so choosing the quit entry leaves the test process
// alive.
class RecordingApplication final : public TileApplicationCommands {
public:
    QStringList calls;
    void showAboutPanel() override { calls << "about"; }
    void terminate() override { calls << "terminate"; }
};

} // namespace

// The id of the tile decides which removal is offered. A running: tile has none,
// folder-running:work: offers Remove from Folder, and folder-running:: with nothing between the
// colons offers none. The state of the application adds the rest: windows come first, Hide and
// Quit need it to run, and a group without entries takes its divider with it, as the mail rows
// show.
TEST(TileContextMenus, ApplicationMenusFollowTheApplicationsState)
{
    struct Case {
        const char* what;
        Tile tile;
        quint64 flags;
        QStringList expected;
    };
    // An empty expected list means that there is no menu at all, as for the application whose
    // identifier is empty.
    const QList<Case> cases {
        { "a pinned running application with two windows", appTile("com.example.editor", "Editor"), 0,
            QStringList { "Draft", "Notes", "---", "Open", "Show All Windows", "---" } + appOptions
                + QStringList { "---", "Remove from Dock", "---", "Hide", "Quit" } },
        { "the option key turns Quit into a destructive Force Quit", appTile("com.example.editor", "Editor"), ModifierFlag::option,
            QStringList { "Draft", "Notes", "---", "Open", "Show All Windows", "---" } + appOptions
                + QStringList { "---", "Remove from Dock", "---", "Hide", "Force Quit (destructive)" } },
        { "a minimized window is marked", appTile("com.example.quiet", "Quiet"), 0,
            QStringList { "Minimized Report (Minimized)", "---", "Open", "Show All Windows", "---" } + appOptions
                + QStringList { "---", "Remove from Dock", "---", "Hide", "Quit" } },
        { "an application that does not run has no windows and no leading divider", appTile("com.example.mail", "Mail"), 0,
            QStringList { "Open", "---" } + appOptions + QStringList { "---", "Remove from Dock" } },
        { "a running application that is not stored cannot be removed and is not kept",
            Tile { "running:com.example.viewer", AppTile { "com.example.viewer", "Viewer", std::nullopt } }, 0,
            QStringList { "Photo", "---", "Open", "Show All Windows", "---" } + unpinnedOptions + QStringList { "---", "Hide", "Quit" } },
        { "the Finder can be neither kept, hidden nor quit, and starts with the home folder", appTile("com.apple.finder", "Finder"), 0,
            { QFileInfo(QDir::homePath()).fileName() + " >>", "---", "Home", "---", "Open", "Show All Windows", "---", "Options >", "  Show in Finder", "---", "Remove from Dock" } },
        { "a running member of an application folder can leave it",
            Tile { "folder-running:work:com.example.viewer", AppTile { "com.example.viewer", "Viewer", std::nullopt } }, 0,
            QStringList { "Photo", "---", "Open", "Show All Windows", "---" } + unpinnedOptions
                + QStringList { "---", "Hide", "Quit", "---", "Remove from Folder" } },
        { "an empty folder item id adds no folder entry",
            Tile { "folder-running::com.example.mail", AppTile { "com.example.mail", "Mail", std::nullopt } }, 0,
            QStringList { "Open", "---" } + unpinnedOptions },
        { "an application without identifier has no menu", Tile { "pinned:x", AppTile { "", "Nothing", std::nullopt } }, 0, {} },
    };
    TileWorld world;
    // The rows only build menus and choose nothing, so they can share one world without affecting
    // each other.
    for (const Case& c : cases)
        EXPECT_EQ(menuOf(c.tile, c.flags), c.expected) << c.what;
}

TEST(TileContextMenus, AHiddenApplicationIsNotOfferedHidingAgain)
{
    TileWorld world;
    // Mail stays stored in the dock while it is hidden, so its check mark remains and just the
    // hiding entry goes. No entry for showing it again takes its place.
    PalvoPreferences::shared().setAppHidden("com.example.mail", true);
    EXPECT_EQ(menuOf(appTile("com.example.mail", "Mail")),
        (QStringList { "Open", "---", "Options >", "  ✓ Keep in Dock", "  Show in Finder", "---", "Remove from Dock" }));
}

TEST(TileContextMenus, WindowEntriesTidyTheDividersOnlyWhenThereAreWindows)
{
    TileWorld world;
    // Real windows of the registry are used, and their number is asserted because the expected
    // lists name both by title.
    const QList<AppWindow> windows = WindowRegistry::shared().windowsForBundleIdentifier("com.example.editor");
    ASSERT_EQ(windows.size(), 2);
    const auto d = [] { return ContextAction::makeDivider(); };
    const auto a = [](const char* title) { return ContextAction::makeAction(title, {}); };
    struct Case {
        const char* what;
        QList<AppWindow> windows;
        QList<ContextAction> base;
        QStringList expected;
    };
    // Traced for the second row: the base ---, A, ---, ---, B, --- keeps its leading divider as
    // the separation from the windows, loses one of the doubled pair and the last one, and gives
    // ---, A, ---, B after Draft and Notes. Where nothing but dividers would follow the windows,
    // no divider is left at all. Without windows the same base passes through as it is, doubled
    // dividers included.
    const QList<Case> cases {
        { "no windows: the base untouched", {}, { d(), a("A"), d(), d(), a("B"), d() }, { "---", "A", "---", "---", "B", "---" } },
        { "windows: doubled and trailing dividers go", windows, { d(), a("A"), d(), d(), a("B"), d() }, { "Draft", "Notes", "---", "A", "---", "B" } },
        { "windows and an empty base", windows, {}, { "Draft", "Notes" } },
        { "windows and a base of dividers only", windows, { d(), d() }, { "Draft", "Notes" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(outline(TileMenus::prependWindowActions(c.windows, c.base)), c.expected) << c.what;
}

TEST(TileContextMenus, AWindowEntryBringsItsWindowForward)
{
    TileWorld world;
    const QList<ContextAction> menu = TileMenus::contextActions(appTile("com.example.quiet", "Quiet"), 0, std::nullopt);
    // Here "(Minimized)" belongs to the title itself and is not a mark added by the outline, so it
    // has to be part of the path.
    choose(menu, { "Minimized Report (Minimized)" });
    EXPECT_FALSE(world.desktop->window(*world.desktop->windowTitled("Minimized Report"))->setup.minimized);
}

TEST(TileContextMenus, LaunchpadAndStartMenuMenusDependOnTheOverlayAndTheItem)
{
    struct Case {
        const char* what;
        Tile tile;
        bool overlayOn;
        QStringList expected;
    };
    // Two independent conditions make up these menus. The overlay preference decides about the
    // opening entry, and a pinned: or trailing: id decides about editing and removal. With
    // neither, the menu is empty.
    const QList<Case> cases {
        { "stored launchpad, overlay off", Tile { "pinned:lp", LaunchpadTile {} }, false, { "Edit Dock...", "---", "Remove from Dock" } },
        { "stored launchpad, overlay on", Tile { "pinned:lp", LaunchpadTile {} }, true,
            { "Open Launchpad", "---", "Edit Dock...", "---", "Remove from Dock" } },
        { "start menu not stored, overlay on", Tile { "theme:insert:sm", StartMenuTile {} }, true, { "Open Start Menu" } },
        { "start menu not stored, overlay off", Tile { "theme:insert:sm", StartMenuTile {} }, false, {} },
        { "stored start menu in the trailing section", Tile { "trailing:sm", StartMenuTile {} }, true,
            { "Open Start Menu", "---", "Edit Dock...", "---", "Remove from Dock" } },
    };
    TileWorld world;
    for (const Case& c : cases) {
        // Both preferences are switched together, so a row does not need to say which of the two
        // overlays its tile belongs to.
        PalvoPreferences::shared().enablesLaunchpadOverlay.set(c.overlayOn);
        PalvoPreferences::shared().enablesStartMenuOverlay.set(c.overlayOn);
        EXPECT_EQ(menuOf(c.tile), c.expected) << c.what;
    }
}

TEST(TileContextMenus, OpeningEntriesPresentTheirOverlays)
{
    TileWorld world;
    // No overlay preference is set in this test, so the two opening entries have to be there in a
    // freshly made world.
    choose(TileMenus::contextActions(Tile { "pinned:lp", LaunchpadTile {} }, 0, std::nullopt), { "Open Launchpad" });
    EXPECT_TRUE(TileLaunchpad::shared().isPresented().get());
    choose(TileMenus::contextActions(Tile { "pinned:sm", StartMenuTile {} }, 0, std::nullopt), { "Open Start Menu" });
    EXPECT_TRUE(TileStartMenu::shared().isPresented().get());
    choose(TileMenus::contextActions(Tile { "pinned:sp", TileContent::spacer() }, 0, std::nullopt), { "Edit Dock..." });
    EXPECT_TRUE(TileDockEditing::shared().isEditModeActive().get());
}

TEST(TileContextMenus, SpacersAndDividersOfferEditingOrTheDockMenuNeverBoth)
{
    struct Case {
        const char* what;
        Tile tile;
        QStringList expected;
    };
    const QStringList editing { "Edit Dock...", "---", "Remove from Dock" };
    TileWorld world;
    // The dock menu is taken from its own builder and compared as a whole. This test fixes which
    // tiles get it, and its contents are fixed by the test of the background menu.
    const QStringList background = outline(TileMenus::dockBackgroundActions());
    // The id separates the two kinds of divider: pinned: and trailing: ones are stored items that
    // can be removed, while divider: ones stand between sections, have no item to remove and so
    // act as dock background. A spacer from a theme is neither, and gets nothing.
    const QList<Case> cases {
        { "a stored spacer", Tile { "pinned:s", TileContent::spacer() }, editing },
        { "a stored flexible spacer", Tile { "trailing:s", TileContent::flexibleSpacer() }, editing },
        { "a spacer that is not stored", Tile { "theme:insert:s", TileContent::spacer() }, {} },
        { "a divider the user placed among the pinned items", Tile { "pinned:d", TileContent::divider() }, editing },
        { "a divider the user placed among the trailing items", Tile { "trailing:d", TileContent::divider() }, editing },
        { "the running section's divider", Tile { "divider:running", TileContent::divider() }, background },
        { "the trailing section's divider", Tile { "divider:trailing", TileContent::divider() }, background },
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuOf(c.tile), c.expected) << c.what;
}

TEST(TileContextMenus, FolderMenusByEdgeSectionAndCatalog)
{
    const FolderTile downloads { QUrl::fromLocalFile("/home/user/Downloads"), "Downloads" };
    // No folder settings are stored in this test, so the check marks show the defaults: Contents,
    // Grid and Date Added.
    const QStringList options { "Display as >", "  Folder", "  ✓ Contents", "View Content as >", "  ✓ Grid", "  List", "  Fan", "Sort By >",
        "  Name", "  Date Modified", "  Date Created", "  ✓ Date Added", "  Kind", "  Size" };
    QStringList sideOptions = options;
    // The leading spaces are part of the outline line, and removeAll matches whole strings, so the
    // text has to be exact.
    sideOptions.removeAll("  Fan");
    const QList<ContextAction> catalog { ContextAction::makeAction("Catalog Entry", {}) };
    struct Case {
        const char* what;
        QString id;
        DockWindowPosition edge;
        std::optional<QList<ContextAction>> catalog;
        QStringList expected;
    };
    // The display and sorting entries are there in every row. The edge takes away just the fan,
    // the id decides about the removal, and the catalog replaces the two Finder entries between
    // them.
    const QList<Case> cases {
        { "trailing folder, bottom dock", "trailing:dl", DockWindowPosition::bottom, std::nullopt,
            options + QStringList { "---", "Open in Finder", "Reveal in Finder", "---", "Remove from Dock" } },
        { "a folder that is not a trailing item has no removal", "pinned:dl", DockWindowPosition::bottom, std::nullopt,
            options + QStringList { "---", "Open in Finder", "Reveal in Finder" } },
        { "a side dock offers no fan", "trailing:dl", DockWindowPosition::left, std::nullopt,
            sideOptions + QStringList { "---", "Open in Finder", "Reveal in Finder", "---", "Remove from Dock" } },
        { "the catalog's entries take the place of the file manager's", "trailing:dl", DockWindowPosition::right, catalog,
            sideOptions + QStringList { "---", "Catalog Entry", "---", "Remove from Dock" } },
    };
    TileWorld world;
    for (const Case& c : cases) {
        // The edge has to be set before the menu is built, and every row sets it, so none inherits
        // the edge of the row before.
        setEdge(c.edge);
        EXPECT_EQ(menuOf(Tile { c.id, downloads }, 0, c.catalog), c.expected) << c.what;
    }
}

TEST(TileContextMenus, TheSystemDockEdgeDecidesWhenThePositionIsSystem)
{
    TileWorld world;
    // With the position left to the system, the orientation in the dock settings takes over.
    // Changing the orientation alone must therefore add or remove the fan, with the preference
    // untouched.
    setEdge(DockWindowPosition::system);
    DockSettingsService::shared().orientation.set(DockSettingsOrientation::left);
    const Tile folder { "trailing:dl", FolderTile { QUrl::fromLocalFile("/tmp"), "tmp" } };
    EXPECT_EQ(outline(TileMenus::folderViewModeActions(folder)), (QStringList { "✓ Grid", "List" }));
    DockSettingsService::shared().orientation.set(DockSettingsOrientation::bottom);
    EXPECT_EQ(outline(TileMenus::folderViewModeActions(folder)), (QStringList { "✓ Grid", "List", "Fan" }));
}

TEST(TileContextMenus, TrashMenusBuiltInAndFromTheCatalog)
{
    TileWorld world;
    const Tile trash { "trailing:trash", TileContent::trash() };
    EXPECT_EQ(menuOf(trash), (QStringList { "Open Trash", "---", "Empty Trash (destructive)" }));
    // The leading divider is there on purpose: application menus with windows tidy their dividers,
    // but this catalog has to come through unchanged, with no options and no removal added.
    const QList<ContextAction> catalog { ContextAction::makeDivider(), ContextAction::makeAction("Only This", {}) };
    EXPECT_EQ(menuOf(trash, 0, catalog), (QStringList { "---", "Only This" })) << "the catalog's Trash menu is used as it is";
}

TEST(TileContextMenus, CatalogApplicationMenusGetTheApplicationsOptions)
{
    TileWorld world;
    const auto d = [] { return ContextAction::makeDivider(); };
    const auto a = [](const char* title) { return ContextAction::makeAction(title, {}); };
    struct Case {
        const char* what;
        QList<ContextAction> catalog;
        QStringList expected;
    };
    // Mail does not run in this world, so no window entries get into these rows. The hiding entry
    // joins an existing Options submenu, or a new one is added at the end. Exactly one divider
    // stands before the addition: Pin becomes Pin, ---, Hide in Palvo, and a list that already
    // ends with a divider keeps just that one.
    const QList<Case> cases {
        { "into the catalog's Options, after a divider", { a("Open"), ContextAction::makeSubmenu("Options", { a("Pin") }), a("Quit") },
            { "Open", "Options >", "  Pin", "  ---", "  Hide in Palvo", "Quit" } },
        { "Options ending with a divider gets no second one", { ContextAction::makeSubmenu("Options", { a("Pin"), d() }) },
            { "Options >", "  Pin", "  ---", "  Hide in Palvo" } },
        { "without Options, a new one at the end", { a("Open") }, { "Open", "---", "Options >", "  Hide in Palvo" } },
        { "a catalog ending with a divider", { a("Open"), d() }, { "Open", "---", "Options >", "  Hide in Palvo" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuOf(appTile("com.example.mail", "Mail"), 0, c.catalog), c.expected) << c.what;
    // The viewer runs and has one window. The catalog has no leading divider here, and yet one is
    // put between the window and Open.
    EXPECT_EQ(menuOf(appTile("com.example.viewer", "Viewer"), 0, QList<ContextAction> { a("Open") }),
        (QStringList { "Photo", "---", "Open", "---", "Options >", "  Hide in Palvo" }))
        << "window entries come before the catalog's";
}

TEST(TileContextMenus, ApplicationFolderMenus)
{
    TileWorld world;
    // The editor has two open windows and mail has none, so the Windows submenu lists just the
    // editor's, while the Apps submenu lists both members.
    AppFolderTile folder { "work", "Work", { AppTile { "com.example.editor", "Editor", std::nullopt }, AppTile { "com.example.mail", "Mail", std::nullopt } } };
    const QStringList apps { "Apps >", "  Editor >", "    Open", "    Remove from Folder", "  Mail >", "    Open", "    Remove from Folder" };
    const QStringList windows { "Windows >", "  Draft", "  Notes", "  ---", "  Left and Right", "  Right and Left", "  Top and Bottom", "  Bottom and Top" };
    EXPECT_EQ(menuOf(Tile { "pinned:work", folder }),
        QStringList({ "Edit Dock...", "---", "Display As >", "  ✓ Grid", "  Stack", "View Content as >", "  ✓ Grid", "  List", "  Inline", "---",
                        "Rename Folder...", "Ungroup Folder", "---", "Open All", "---" })
            + windows + QStringList { "---" } + apps);
    // Without a stored item the entries that edit, display, rename or ungroup the folder go.
    // Opening its applications, their windows and the member submenus stay.
    EXPECT_EQ(menuOf(Tile { "theme:insert:work", folder }), QStringList({ "Open All", "---" }) + windows + QStringList { "---" } + apps)
        << "not stored: no editing";
    EXPECT_EQ(menuOf(Tile { "theme:insert:empty", AppFolderTile { "empty", "Empty", {} } }), QStringList()) << "empty and not stored";
}

TEST(TileContextMenus, EntriesChangeTheStore)
{
    TileWorld world;
    // The whole list of pinned items is replaced, so the dock holds a known pair. Waiting for idle
    // below lets the store rebuild its tiles before they are searched.
    PalvoPreferences::shared().pinnedItems.set({ PinnedTileItem::makeApp("com.example.mail"), PinnedTileItem::makeCustom(PinnedTileItemKind::spacer) });
    TileStore& store = TileStore::shared();
    runUntilIdle();
    // Returns a copy of the tile, not a reference into the store's list: the entries chosen below
    // make the store build a new list while the copy is still in use.
    auto tileOf = [&store](auto predicate) -> std::optional<Tile> {
        for (const Tile& tile : store.tiles().get())
            if (predicate(tile))
                return tile;
        return std::nullopt;
    };
    const std::optional<Tile> spacer = tileOf([](const Tile& t) { return t.content.is(TileContent::Case::spacer); });
    ASSERT_TRUE(spacer);
    // The tile comes from the store and not from the test because its id has to lead back to the
    // stored spacer for the removal to find it.
    choose(TileMenus::contextActions(*spacer, 0, std::nullopt), { "Remove from Dock" });
    EXPECT_FALSE(tileOf([](const Tile& t) { return t.content.is(TileContent::Case::spacer); })) << "the spacer left the dock";

    // This tile is made by hand with a running: id, so at first it is not kept in the dock. The
    // same value is used again after pinning: the menus take the bundle identifier from it and the
    // state from the store and the preferences.
    const Tile viewer { "running:com.example.viewer", AppTile { "com.example.viewer", "Viewer", std::nullopt } };
    choose(TileMenus::contextActions(viewer, 0, std::nullopt), { "Options", "Keep in Dock" });
    EXPECT_TRUE(store.isAppPinned("com.example.viewer"));

    choose(TileMenus::contextActions(viewer, 0, std::nullopt), { "Options", "Hide in Palvo" });
    EXPECT_TRUE(PalvoPreferences::shared().isAppHidden("com.example.viewer"));
}

TEST(TileContextMenus, FolderModeEntriesAreStoredPerFolder)
{
    TileWorld world;
    TrailingTileItem item;
    item.id = "dl";
    item.kind = TrailingTileItemKind::folder;
    item.folderURL = QUrl::fromLocalFile("/home/user/Downloads");
    // The tile below has the same id after its section prefix, dl, and the same folder, so the
    // modes chosen in its menu have a stored item to belong to.
    PalvoPreferences::shared().trailingItems.set({ item });
    const Tile folder { "trailing:dl", FolderTile { QUrl::fromLocalFile("/home/user/Downloads"), "Downloads" } };
    choose(TileMenus::contextActions(folder, 0, std::nullopt), { "Sort By", "Kind" });
    choose(TileMenus::contextActions(folder, 0, std::nullopt), { "Display as", "Folder" });
    // The menu is built again after both choices, because the entries carry their check marks as
    // values from the time they were made.
    const QList<ContextAction> menu = TileMenus::contextActions(folder, 0, std::nullopt);
    EXPECT_TRUE(find(menu, { "Sort By", "Kind" })->isOn);
    // Sorting is a choice of one: turning Kind on must turn off Date Added, the default.
    EXPECT_FALSE(find(menu, { "Sort By", "Date Added" })->isOn);
    EXPECT_TRUE(find(menu, { "Display as", "Folder" })->isOn);
}

TEST(TileContextMenus, TrashAndFolderEntriesRunTheFileManagersCommands)
{
    TileWorld world;
    SimScripting& scripting = world.desktop->scripting();
    const QList<ContextAction> menu = TileMenus::trashActions();

    // The answer is the index of a button and has to be waiting before the entry is chosen, since
    // the alert comes up while choose runs. Button 0 is Empty Trash, as the check of the first
    // button shows, and 1 cancels.
    world.desktop->answerNextAlert(1); // Cancel
    choose(menu, { "Empty Trash" });
    runUntilIdle();
    ASSERT_EQ(world.desktop->alertsShown().size(), 1);
    EXPECT_EQ(world.desktop->alertsShown().first().buttons.first(), "Empty Trash");
    // The cancelled run comes before the confirmed one on purpose: once the command has been
    // recorded, its absence could no longer be checked in the same list.
    EXPECT_FALSE(scripting.acts().contains("finder empty trash")) << "cancelled: nothing erased";

    world.desktop->answerNextAlert(0);
    choose(menu, { "Empty Trash" });
    runUntilIdle();
    EXPECT_TRUE(scripting.acts().contains("finder empty trash"));

    // The folder is not created here. The command is recorded by the simulated scripting, and the
    // test needs just its path in the recorded text.
    const QString path = temporaryFolder() + "/Projects";
    const Tile folder { "trailing:projects", FolderTile { QUrl::fromLocalFile(path), "Projects" } };
    choose(TileMenus::contextActions(folder, 0, std::nullopt), { "Reveal in Finder" });
    runUntilIdle();
    EXPECT_TRUE(scripting.acts().contains("finder reveal " + path));
}

TEST(TileContextMenus, FileManagerFailuresAreReported)
{
    TileWorld world;
    // The error is queued before the entry is chosen and goes to the next script, which is the one
    // that reveals the folder.
    world.desktop->scripting().answerNextScript(ScriptRun { true, ScriptErrorInfo { -10000, "The folder is gone." }, {} });
    const Tile folder { "trailing:gone", FolderTile { QUrl::fromLocalFile(temporaryFolder() + "/missing"), "missing" } };
    choose(TileMenus::contextActions(folder, 0, std::nullopt), { "Reveal in Finder" });
    runUntilIdle();
    // The count is asserted first, both because a single failure must not raise several alerts and
    // because first() needs a list that is not empty.
    ASSERT_EQ(world.desktop->alertsShown().size(), 1);
    EXPECT_EQ(world.desktop->alertsShown().first().messageText, "Finder action failed");
}

TEST(TileContextMenus, WidgetMenusByKind)
{
    TileWorld world;
    // install takes ownership and returns the object as its base class. The cast back is valid
    // because the object installed in this same expression is a RecordingWidgetData, and the
    // reference can be used as long as it stays installed.
    auto& data = static_cast<RecordingWidgetData&>(SharedInstances::install<TileWidgetData>(std::make_unique<RecordingWidgetData>()));
    const auto widget = [](WidgetKind kind, QString owner = "verinalt.Palvo") { return WidgetTile { "w", "Widget", kind, owner, TileSpan::two }; };
    struct Case {
        const char* what;
        Tile tile;
        std::optional<QUrl> join;
        QStringList expected;
    };
    // The check mark stands at two tiles because the widget lambda gives its tiles that span.
    const QStringList spans { "Span >", "  1 Tile", "  ✓ 2 Tiles", "  3 Tiles" };
    // Stored widgets, with pinned: or trailing: ids, offer their spans and Remove from Dock. Those
    // with widget: ids offer no span and end with Remove Widget, or with Remove Stack for now
    // playing. A kind with a single span has no Span submenu even when it is stored. Optional
    // entries such as Quick Join bring their own divider, so none is left over when they are
    // missing.
    const QList<Case> cases {
        { "a stored calendar with a join address", Tile { "trailing:c", widget(WidgetKind::calendar()) }, QUrl("https://meet.example.com/x"),
            QStringList { "Quick Join", "---" } + spans
                + QStringList { "---", "Refresh Calendar", "---", "Open Calendar", "---", "Remove from Dock" } },
        { "a placed calendar without a next event", Tile { "widget:c", widget(WidgetKind::calendar()) }, std::nullopt,
            { "Refresh Calendar", "---", "Open Calendar", "---", "Remove Widget" } },
        { "a calendar date has one span only", Tile { "pinned:d", widget(WidgetKind::calendarDate()) }, std::nullopt,
            { "Open Calendar", "---", "Remove from Dock" } },
        { "batteries", Tile { "pinned:b", widget(WidgetKind::batteries()) }, std::nullopt,
            QStringList { "Refresh Batteries", "---" } + spans + QStringList { "---", "Open Battery Settings", "---", "Remove from Dock" } },
        { "system status", Tile { "pinned:s", widget(WidgetKind::systemStatus()) }, std::nullopt,
            QStringList { "Refresh Status", "---" } + spans + QStringList { "---", "Open Activity Monitor", "---", "Remove from Dock" } },
        { "weather placed", Tile { "widget:w", widget(WidgetKind::weather()) }, std::nullopt,
            { "Refresh Weather", "---", "Open Weather", "---", "Remove Widget" } },
        { "search placed: no divider before Open Google", Tile { "widget:s", widget(WidgetKind::search()) }, std::nullopt,
            { "Open Google", "---", "Remove Widget" } },
        { "search stored", Tile { "pinned:s", widget(WidgetKind::search()) }, std::nullopt,
            spans + QStringList { "---", "Open Google", "---", "Remove from Dock" } },
        { "a placed now-playing widget of a player", Tile { "widget:n", widget(WidgetKind::nowPlaying(), "com.example.player") }, std::nullopt,
            { "Open App", "---", "Play/Pause", "Previous Track", "Next Track", "---", "Remove Stack" } },
        { "the built-in now-playing widget with nothing playing", Tile { "pinned:n", widget(WidgetKind::nowPlaying(), "verinalt.Palvo.now-playing") },
            std::nullopt, QStringList { "Play/Pause", "Previous Track", "Next Track", "---" } + spans + QStringList { "---", "Remove from Dock" } },
    };
    // Spans are offered on a horizontal dock only, so the edge is fixed before the table runs.
    setEdge(DockWindowPosition::bottom);
    for (const Case& c : cases) {
        // Also assigned when it is empty, so the join address of the first row does not carry over
        // to the next calendar.
        data.joinURL = c.join;
        EXPECT_EQ(menuOf(c.tile), c.expected) << c.what;
    }
    // The same stored search widget had a Span submenu in the table above. On the side the submenu
    // goes together with the divider that followed it.
    setEdge(DockWindowPosition::left);
    EXPECT_EQ(menuOf(Tile { "pinned:s", widget(WidgetKind::search()) }), (QStringList { "Open Google", "---", "Remove from Dock" }))
        << "a side dock draws every widget at one span";
}

// A desktop without the applications the widgets open and without a settings app: no
// entry is offered that would open nothing.
TEST(TileContextMenus, WidgetMenusOfferNoEntryThatOpensWhatTheDesktopLacks)
{
    // This desktop has just the editor, and the missing name below stands for a desktop without a
    // settings app. Both are needed, since some widgets open an application and batteries open the
    // settings.
    TileWorld world(SimDesktopBuilder().app("com.example.editor", "Editor"));
    test::installLinuxDesktopNames(std::nullopt);
    SharedInstances::install<TileWidgetData>(std::make_unique<RecordingWidgetData>());
    const auto widget = [](WidgetKind kind) { return WidgetTile { "w", "Widget", kind, "verinalt.Palvo", TileSpan::one }; };
    setEdge(DockWindowPosition::left);
    // Dropping the opening entry must also drop its divider. The calendar date shows it best: with
    // nothing to open, one entry remains and no divider stands before it.
    const struct {
        WidgetKind kind;
        QStringList expected;
    } cases[] = {
        { WidgetKind::batteries(), { "Refresh Batteries", "---", "Remove Widget" } },
        { WidgetKind::systemStatus(), { "Refresh Status", "---", "Remove Widget" } },
        { WidgetKind::calendar(), { "Refresh Calendar", "---", "Remove Widget" } },
        { WidgetKind::calendarDate(), { "Remove Widget" } },
        { WidgetKind::reminders(), { "Refresh Reminders", "---", "Remove Widget" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(menuOf(Tile { "widget:w", widget(c.kind) }), c.expected) << c.kind.id().toStdString();

    // With a settings app, the battery settings are there to open.
    test::installLinuxDesktopNames(QStringLiteral("Settings"));
    // Built again after the names were installed anew; the same tile now gets the entry, so the
    // list above was short because of the desktop and not because of the widget kind.
    EXPECT_TRUE(menuOf(Tile { "widget:w", widget(WidgetKind::batteries()) }).contains("Open Battery Settings"));
}

TEST(TileContextMenus, RemindersListTheFirstFiveWithTheirLabels)
{
    TileWorld world;
    auto& data = static_cast<RecordingWidgetData&>(SharedInstances::install<TileWidgetData>(std::make_unique<RecordingWidgetData>()));
    using D = ReminderDueCategory;
    // The rows cover each form of label: a due word for overdue, today and upcoming, the list name
    // for an unscheduled reminder, and the bare title when that name is empty too. The sixth and
    // seventh are due today and still left out, so the first five are taken in the order given and
    // not by urgency.
    data.reminders = { { "r1", "Pay rent", "Home", D::overdue }, { "r2", "Call", "Work", D::today }, { "r3", "Plan", "Work", D::upcoming },
        { "r4", "Read", "Books", D::unscheduled }, { "r5", "Idle", "", D::unscheduled }, { "r6", "Sixth", "", D::today },
        { "r7", "Seventh", "", D::today } };
    const Tile tile { "widget:r", WidgetTile { "r", "Reminders", WidgetKind::reminders(), "verinalt.Palvo", TileSpan::one } };
    const QList<ContextAction> menu = TileMenus::contextActions(tile, 0, std::nullopt);
    EXPECT_EQ(outline(menu), (QStringList { "Complete >", "  Pay rent - overdue", "  Call - today", "  Plan - upcoming", "  Read - Books", "  Idle", "---",
                                 "Refresh Reminders", "---", "Open Reminders", "---", "Remove Widget" }));
    // The label is part of the title, so the path has to contain it. The command receives the
    // identifier r2 instead, which keeps reminders with equal titles apart.
    choose(menu, { "Complete", "Call - today" });
    EXPECT_EQ(data.calls, QStringList { "complete r2" });
}

TEST(TileContextMenus, WidgetEntriesActOnTheirTile)
{
    TileWorld world;
    auto& data = static_cast<RecordingWidgetData&>(SharedInstances::install<TileWidgetData>(std::make_unique<RecordingWidgetData>()));
    // A state of true turns the entry into Unfavorite, and choosing it has to send the opposite
    // value.
    data.favorite = MediaFavoriteState { true };
    setEdge(DockWindowPosition::bottom);
    PinnedTileItem item = PinnedTileItem::makeWidget(WidgetKind::weather(), QStringLiteral("verinalt.Palvo.weather"), TileSpan::two);
    PalvoPreferences::shared().pinnedItems.set({ item });
    runUntilIdle();
    std::optional<Tile> weather;
    // The tile is looked up in the store because its id has to match the stored item whose span is
    // about to change.
    for (const Tile& tile : TileStore::shared().tiles().get())
        if (tile.content.widget())
            weather = tile;
    ASSERT_TRUE(weather);
    choose(TileMenus::contextActions(*weather, 0, std::nullopt), { "Span", "3 Tiles" });
    ASSERT_EQ(PalvoPreferences::shared().pinnedItems.peek().size(), 1u);
    // The span is read from the preferences and not from the tile: the tile in hand is a copy and
    // still says two.
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems.peek().front().widgetSpan, TileSpan::three);

    // This tile is not stored anywhere. The favourite entry needs just the owner, and the recorded
    // call has to name that same player.
    const Tile player { "widget:n", WidgetTile { "n", "Now Playing", WidgetKind::nowPlaying(), "com.example.player", TileSpan::one } };
    choose(TileMenus::contextActions(player, 0, std::nullopt), { "Unfavorite" });
    EXPECT_EQ(data.calls, QStringList { "favorite 0 com.example.player" });
}

TEST(TileContextMenus, TheDockBackgroundMenu)
{
    TileWorld world;
    PalvoPreferences& prefs = PalvoPreferences::shared();
    // Set so that the toggle reads "Off": the title names what choosing it will do, not the
    // present state. Magnification is left off, hence "Turn Magnification On".
    prefs.autohidesWindow.set(true);
    setEdge(DockWindowPosition::right);
    const QList<ContextAction> menu = TileMenus::dockBackgroundActions();
    ASSERT_EQ(menu.size(), 14);
    // The positions count from 1, hence the subtraction. The asserted size keeps the indexing in
    // range. The outline below has 19 lines for the 14 entries, because four edges and Sync Dock
    // are children.
    for (int position : { 4, 5, 7, 10, 13 })
        EXPECT_EQ(menu[position - 1].kind, ContextAction::Kind::divider) << "entry " << position;
    // The two dividers in a row at positions 4 and 5 belong to the menu; the tidying done for
    // window entries does not apply here.
    EXPECT_EQ(outline(menu),
        (QStringList { "Turn Hiding Off", "Turn Magnification On", "Position on Screen >", "  System", "  Left", "  ✓ Right", "  Bottom", "---", "---",
            "Edit Dock...", "---", "Troubleshoot >", "  Sync Dock", "Send Feedback...", "---", "About Palvo", "Settings...", "---",
            "Quit Palvo (destructive)" }));
    for (const ContextAction& entry : menu)
        EXPECT_TRUE(entry.image.isEmpty()) << entry.title.toStdString();
}

TEST(TileContextMenus, TheDockBackgroundMenuTogglesAndOpens)
{
    TileWorld world;
    // The window as the application presents it, recorded with the pane asked for at that moment.
    QStringList shown;
    SettingsNavigator& navigator = SettingsNavigator::shared();
    navigator.setPresenter([&] {
        // The pane is read and then cleared, as a window that took up the request would do.
        // Without the clearing, the later Settings entry would find "feedback" still pending and
        // the two openings could not be told apart.
        shown << navigator.pendingPaneID.peek().value_or(QStringLiteral("as it stands"));
        navigator.pendingPaneID.set(std::nullopt);
    });
    auto& app = static_cast<RecordingApplication&>(SharedInstances::install<TileApplicationCommands>(std::make_unique<RecordingApplication>()));
    PalvoPreferences& prefs = PalvoPreferences::shared();

    // The menu is built anew for every choice because the titles of the toggles change with the
    // state: after this one there is no "Turn Hiding On" left to find.
    choose(TileMenus::dockBackgroundActions(), { "Turn Hiding On" });
    EXPECT_TRUE(prefs.autohidesWindow.peek());
    EXPECT_EQ(TileMenus::dockBackgroundActions().first().title, "Turn Hiding Off");
    choose(TileMenus::dockBackgroundActions(), { "Turn Hiding Off" });
    EXPECT_FALSE(prefs.autohidesWindow.peek());

    choose(TileMenus::dockBackgroundActions(), { "Turn Magnification On" });
    EXPECT_TRUE(DockSettingsService::shared().magnification.peek());
    // Choosing the entry must do two things, change the setting and mark it as the user's own; the
    // value check alone would pass without the second.
    EXPECT_TRUE(prefs.isAppearanceKeyOverridden("palvo.dockSettings.magnification")) << "a theme no longer decides it";
    EXPECT_EQ(TileMenus::dockBackgroundActions()[1].title, "Turn Magnification Off");

    choose(TileMenus::dockBackgroundActions(), { "Position on Screen", "Left" });
    EXPECT_EQ(prefs.windowPosition.peek(), DockWindowPosition::left);
    int on = 0;
    // Counts the marked positions, since checking Left alone would miss an earlier position that
    // stayed marked.
    for (const ContextAction& entry : TileMenus::positionActions())
        on += entry.isOn ? 1 : 0;
    EXPECT_EQ(on, 1);

    choose(TileMenus::dockBackgroundActions(), { "Send Feedback..." });
    choose(TileMenus::dockBackgroundActions(), { "Settings..." });
    EXPECT_EQ(shown, (QStringList { "feedback", "as it stands" }));
    choose(TileMenus::dockBackgroundActions(), { "About Palvo" });
    choose(TileMenus::dockBackgroundActions(), { "Quit Palvo" });
    EXPECT_EQ(app.calls, (QStringList { "about", "terminate" }));
    choose(TileMenus::dockBackgroundActions(), { "Edit Dock..." });
    EXPECT_TRUE(TileDockEditing::shared().isEditModeActive().get());
}

TEST(TileContextMenus, SyncDockReloadsTheItemsEvenWithoutSettings)
{
    TileWorld world(officeDesktop().systemDockItems({ "com.example.mail" }));
    TileStore& store = TileStore::shared();
    // Lets the store finish the rebuilds that come with setting up the world. Counted afterwards,
    // a late one could pass for the effect of the entry.
    runUntilIdle();
    const int before = store.rebuildCount();
    choose(TileMenus::troubleshootActions(), { "Sync Dock" });
    EXPECT_GT(store.rebuildCount(), before);
}

TEST(TileContextMenus, MinimizedWindowAndSmartStackMenus)
{
    TileWorld world;
    const QList<AppWindow> minimized = WorkspaceService::shared().minimizedWindows().get();
    ASSERT_FALSE(minimized.isEmpty());
    const Tile windowTile { "minimized:x", minimized.first() };
    EXPECT_EQ(menuOf(windowTile), (QStringList { "Restore Window", "Close Window" }));
    // The outline above is checked first, while the window is still minimized; from here on it is
    // restored.
    choose(TileMenus::contextActions(windowTile, 0, std::nullopt), { "Restore Window" });
    EXPECT_FALSE(world.desktop->window(*world.desktop->windowTitled("Minimized Report"))->setup.minimized);

    const Tile looseStack { "theme:insert:stack", SmartStackTile {} };
    EXPECT_EQ(menuOf(looseStack), QStringList()) << "a stack that is not stored offers nothing";
}

TEST(TileContextMenus, ApplicationFolderWindowsListTheVisibleWindowsAndTheirLayouts)
{
    const QStringList halves { "  ---", "  Left and Right", "  Right and Left", "  Top and Bottom", "  Bottom and Top" };
    struct Case {
        const char* what;
        QStringList members;
        QStringList expected;
    };
    // Only windows that are not minimized count: the viewer together with quiet gives a single
    // window, Photo, and no layouts. Two windows bring the halves and three also the quarters. In
    // the last row the viewer is the first member and yet Photo is listed last, because the
    // registry's order is used and not the members'.
    const QList<Case> cases {
        { "only minimized windows: no submenu", { "com.example.quiet" }, {} },
        { "no windows at all: no submenu", { "com.example.mail" }, {} },
        { "one window: listed, no layouts", { "com.example.viewer", "com.example.quiet" }, { "Windows >", "  Photo" } },
        { "two windows: the halves", { "com.example.editor" }, QStringList { "Windows >", "  Draft", "  Notes" } + halves },
        { "three windows: also quarters, in the registry's order", { "com.example.viewer", "com.example.editor" },
            QStringList { "Windows >", "  Draft", "  Notes", "  Photo" } + halves + QStringList { "  Quarters" } },
    };
    TileWorld world;
    for (const Case& c : cases) {
        // A new folder for each row, so no members carry over. The identifiers double as names,
        // which is harmless because this submenu shows window titles alone.
        AppFolderTile folder { "work", "Work", {} };
        for (const QString& member : c.members)
            folder.apps << AppTile { member, member, std::nullopt };
        const std::optional<ContextAction> windows = TileMenus::appFolderWindowsAction(folder);
        // No action and an empty expected list are treated as equal, so the rows without a submenu
        // need no special case.
        EXPECT_EQ(windows ? outline({ *windows }) : QStringList(), c.expected) << c.what;
    }
}

TEST(TileContextMenus, ApplicationFolderLayoutsArrangeTheListedWindows)
{
    TileWorld world;
    AppFolderTile folder { "work", "Work", { AppTile { "com.example.editor", "Editor", std::nullopt } } };
    const QList<ContextAction> menu = TileMenus::contextActions(Tile { "pinned:work", folder }, 0, std::nullopt);
    // Looks the window up again on every call, so it gives the frame after the latest layout and
    // not one remembered from before.
    const auto frameOf = [&](const char* title) { return world.desktop->window(*world.desktop->windowTitled(title))->setup.frame; };

    choose(menu, { "Windows", "Right and Left" });
    const Rect draft = frameOf("Draft");
    const Rect notes = frameOf("Notes");
    EXPECT_GT(draft.x(), notes.x()) << "the first window takes the right half";
    EXPECT_EQ(draft.width(), notes.width());
    // The halves touch without a gap or an overlap: with equal widths, the right one starts
    // exactly where the left one ends.
    EXPECT_EQ(draft.x(), notes.x() + notes.width());

    // The menu built before the layout is used again; its window entries still lead to the same
    // windows. The first window in the order is the frontmost one.
    choose(menu, { "Windows", "Notes" });
    EXPECT_EQ(world.desktop->windowOrder().first(), *world.desktop->windowTitled("Notes"));
}

TEST(TileContextMenus, ShowAsWidgetByDisplayEdgeAndFolder)
{
    struct Case {
        const char* what;
        QString bundleIdentifier;
        std::optional<AppWidgetDisplay> display;
        DockWindowPosition edge;
        QStringList expected; // the "Show as Widget" submenu; empty: none
    };
    const QString calendar = "com.apple.iCal";
    const QStringList offered { "  ---", "  Calendar", "  Date" };
    // App Icon is offered when widgets are available or when one is shown already, so a widget
    // that is no longer available can still be undone. The Span submenu depends on the shown
    // widget instead: it needs a kind with several spans and a bottom dock. The check mark follows
    // the stored display, or App Icon without one.
    const QList<Case> cases {
        { "icon shown, widgets offered", calendar, std::nullopt, DockWindowPosition::bottom,
            QStringList { "Show as Widget >", "  ✓ App Icon" } + offered },
        { "a multi-span widget on a bottom dock: spans up to three", calendar, AppWidgetDisplay { calendar, WidgetKind::calendar(), TileSpan::two },
            DockWindowPosition::bottom,
            { "Show as Widget >", "  App Icon", "  ---", "  ✓ Calendar", "  Date", "  ---", "  Span >", "    1 Tile", "    ✓ 2 Tiles", "    3 Tiles" } },
        { "a side dock offers no span", calendar, AppWidgetDisplay { calendar, WidgetKind::calendar(), TileSpan::two }, DockWindowPosition::left,
            { "Show as Widget >", "  App Icon", "  ---", "  ✓ Calendar", "  Date" } },
        { "a one-span kind has no span submenu", calendar, AppWidgetDisplay { calendar, WidgetKind::calendarDate(), TileSpan::one },
            DockWindowPosition::bottom, { "Show as Widget >", "  App Icon", "  ---", "  Calendar", "  ✓ Date" } },
        { "no widget offered nor shown", "com.example.mail", std::nullopt, DockWindowPosition::bottom, {} },
        { "a widget no longer offered still gets the icon back", "com.example.mail",
            AppWidgetDisplay { "com.example.mail", WidgetKind::calendar(), TileSpan::three }, DockWindowPosition::bottom,
            { "Show as Widget >", "  App Icon", "  ---", "  Span >", "    1 Tile", "    2 Tiles", "    ✓ 3 Tiles" } },
        { "a member of an application folder", "com.example.editor", std::nullopt, DockWindowPosition::bottom, {} },
    };
    TileWorld world;
    PinnedTileItem folderItem;
    folderItem.id = "custom:F";
    folderItem.kind = PinnedTileItemKind::appFolder;
    // Makes the editor a member of a stored application folder, which the last row needs. Its tile
    // looks like any other application tile, so the membership has to come from the stored items.
    folderItem.folderBundleIdentifiers = QStringList { "com.example.editor" };
    PalvoPreferences::shared().pinnedItems.set({ folderItem });
    runUntilIdle();
    for (const Case& c : cases) {
        setEdge(c.edge);
        // Replaces the whole list in every row, with an empty one where no display is given, so
        // the widget of one row is gone before the next.
        PalvoPreferences::shared().appWidgetDisplays.set(c.display ? std::vector<AppWidgetDisplay> { *c.display } : std::vector<AppWidgetDisplay> {});
        const QList<ContextAction> menu = TileMenus::contextActions(appTile(c.bundleIdentifier, "App"), 0, std::nullopt);
        const ContextAction* entry = find(menu, { "Options", "Show as Widget" });
        EXPECT_EQ(entry ? outline({ *entry }) : QStringList(), c.expected) << c.what;
    }
}

TEST(TileContextMenus, ShowAsWidgetEntriesStoreTheDisplay)
{
    TileWorld world;
    setEdge(DockWindowPosition::bottom);
    const QString calendar = "com.apple.iCal";
    // A function and not a list, because each choice changes what is offered: the Span submenu
    // appears only once the calendar is shown as a widget.
    const auto menu = [&] { return TileMenus::contextActions(appTile(calendar, "Calendar"), 0, std::nullopt); };
    choose(menu(), { "Options", "Show as Widget", "Calendar" });
    // Asserted because the following lines dereference the stored display.
    ASSERT_TRUE(TileStore::shared().appWidgetDisplay(calendar));
    EXPECT_EQ(TileStore::shared().appWidgetDisplay(calendar)->kind, WidgetKind::calendar());
    choose(menu(), { "Options", "Show as Widget", "Span", "1 Tile" });
    EXPECT_EQ(TileStore::shared().appWidgetDisplay(calendar)->span, TileSpan::one);
    choose(menu(), { "Options", "Show as Widget", "App Icon" });
    // Going back to the icon removes the stored display instead of storing one that stands for the
    // icon.
    EXPECT_FALSE(TileStore::shared().appWidgetDisplay(calendar));

    // A catalog menu gets the widget choice and the hiding entry, a divider between them.
    const QList<ContextAction> catalog { ContextAction::makeSubmenu("Options", { ContextAction::makeAction("Pin", {}) }) };
    const QStringList merged = menuOf(appTile(calendar, "Calendar"), 0, catalog);
    // Two leading spaces mean one level down, so this finds the choice inside the catalog's own
    // Options submenu. The position is asserted before the line above it is read.
    const qsizetype widgetAt = merged.indexOf("  Show as Widget >");
    ASSERT_GE(widgetAt, 0) << merged.join('\n').toStdString();
    EXPECT_EQ(merged.at(widgetAt - 1), "  ---");
    // The whole submenu runs Pin, ---, Show as Widget with its children, ---, Hide in Palvo. The
    // last two lines are taken from the end, so the number of widget children does not matter.
    EXPECT_EQ(merged.mid(merged.size() - 2), (QStringList { "  ---", "  Hide in Palvo" }));
}
