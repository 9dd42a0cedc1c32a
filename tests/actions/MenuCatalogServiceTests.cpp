/*
 * Tests the menu catalog from document to running action: loading and its diagnostics, the rules
 * that reject single actions or whole menus, the context derived from a tile, the entries built
 * from a menu, and the user's own additions. Most tests write small documents with the catalog
 * fixtures, install a service over them, and compare its diagnostics and a text outline of the
 * entries it offers for a tile. The simulated desktop decides which apps are running or installed,
 * and it records the requests an entry makes. Diagnostics build up as menus are requested, so the
 * order of requests and checks matters.
 */
#include "actions/MenuCatalogService.h"
#include "foundation/Log.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "tests/actions/CatalogFixtures.h"
#include "tests/support/LinuxDesktopWords.h"

#include "tests/actions/QtPrinting.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Lists of tile types as an action's "tileTypes" key holds them; an action may be used only in
// menus of the types it lists.
const QJsonArray kApp { "app" };
const QJsonArray kFolder { "folder" };
const QJsonArray kTrash { "trash" };

Tile appTile(const QString& bundleIdentifier, const QString& name, bool pinned)
{
    // The id prefix is the only trace of pinned in the tile: Safari becomes
    // "pinned:app:com.apple.Safari" or "running:com.apple.Safari". Being pinned says nothing about
    // running, which the context takes from the desktop.
    return Tile { (pinned ? QStringLiteral("pinned:app:") : QStringLiteral("running:")) + bundleIdentifier, TileContent(AppTile { bundleIdentifier, name, std::nullopt }) };
}

Tile folderTile(const QString& path, const QString& name)
{
    FolderTile folder;
    folder.url = QUrl::fromLocalFile(path);
    folder.displayName = name;
    return Tile { QStringLiteral("pinned:folder"), TileContent(folder) };
}

Tile trashTile() { return Tile { QStringLiteral("trash"), TileContent::trash() }; }

class MenuCatalogServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Finder and Safari are running, while Notes is installed but not running. The tests rely
        // on this difference for conditions on isRunning.
        desktop = SimDesktopBuilder()
                      .app("com.apple.finder", "Finder")
                      .app("com.apple.Safari", "Safari")
                      .installedApp("com.apple.Notes", "Notes")
                      .install();
    }
    std::shared_ptr<SimDesktop> desktop;
};

// ---- The bundled catalog ----

TEST_F(MenuCatalogServiceTest, TheBundledCatalogLoadsCleanlyWithAMenuForEachTileType)
{
    MenuCatalogService& catalog = MenuCatalogService::shared();
    // Checked before any menu is requested, because a request for a tile type without a menu would
    // add a line of its own.
    EXPECT_EQ(catalog.diagnostics().get(), QStringList());
    ASSERT_FALSE(catalog.packageSummaries().get().isEmpty());
    for (MenuTileType type : { MenuTileType::app, MenuTileType::folder, MenuTileType::trash })
        EXPECT_NE(catalog.menu(type), nullptr) << rawValue(type).toStdString();
    for (const CatalogActionDefinition& action : catalog.actionsByID())
        EXPECT_EQ(action.kind, CatalogActionKind::builtin) << action.id.toStdString();

    const auto trash = catalog.contextActions(trashTile(), 0);
    ASSERT_TRUE(trash.has_value());
    // In an outline "---" stands for a divider, "(destructive)" follows a destructive entry, a
    // check mark precedes a toggle that is on, and a submenu's title ends in ">" with its children
    // indented by two spaces.
    EXPECT_EQ(ContextAction::outline(*trash), (QStringList { "Open", "---", "Empty Trash (destructive)" }));
    const auto safari = catalog.contextActions(appTile("com.apple.Safari", "Safari", true), 0);
    ASSERT_TRUE(safari.has_value());
    EXPECT_TRUE(ContextAction::outline(*safari).contains("Quit"));
    // The same tile with the Option key flag set offers the alternate of Quit.
    const auto forced = catalog.contextActions(appTile("com.apple.Safari", "Safari", true), catalogOptionKeyFlag);
    EXPECT_TRUE(ContextAction::outline(*forced).contains("Force Quit (destructive)"));
}

TEST_F(MenuCatalogServiceTest, TheBundledCatalogNamesTheFileManagerOfTheDesktop)
{
    const std::pair<const char*, const char*> titles[] = { { "app.showInFinder", "Show in " }, { "folder.open", "Open in " } };
    for (const auto& [id, title] : titles)
        EXPECT_EQ(MenuCatalogService::shared().actionsByID().value(id).title, QString::fromLatin1(title) + "Finder") << id;
    // Another desktop's catalog, read there.
    installLinuxDesktopNames();
    // Titles take the file manager's name when the catalog is loaded, so a change of desktop shows
    // only after a reload.
    MenuCatalogService::shared().reload();
    for (const auto& [id, title] : titles)
        EXPECT_EQ(MenuCatalogService::shared().actionsByID().value(id).title, QString::fromLatin1(title) + "Files") << id;
    const auto menu = MenuCatalogService::shared().contextActions(appTile("com.apple.Safari", "Safari", true), 0);
    ASSERT_TRUE(menu.has_value());
    // The two leading spaces are part of the expected text: the entry sits inside a submenu.
    EXPECT_TRUE(ContextAction::outline(*menu).contains("  Show in Files"));
}

// ---- Loading ----

TEST_F(MenuCatalogServiceTest, AMissingMenusDocumentLeavesOneDiagnosticAndAnEmptyCatalog)
{
    // Set up before the service exists, so that lines logged while it loads are captured.
    LogCapture log;
    MenuCatalogService& catalog = installCatalog(actionsDocument({ catalogPackage("p", { builtinAction("hide", "hideApp", kApp) }) }), QJsonValue());
    EXPECT_EQ(catalog.diagnostics().get(), QStringList { "Failed to load menu catalog: Missing resource MenuCatalog/menus.json" });
    // The actions document was valid, yet nothing of it is kept: the catalog needs both documents,
    // and one missing leaves it empty.
    EXPECT_TRUE(catalog.packageSummaries().get().isEmpty());
    EXPECT_TRUE(catalog.actionsByID().isEmpty());
    EXPECT_TRUE(log.diagnostics().contains("[Palvo] Failed to load menu catalog: Missing resource MenuCatalog/menus.json"));

    // Every request of a tile type without a menu adds one line; other tiles add none.
    EXPECT_FALSE(catalog.contextActions(appTile("com.apple.Safari", "Safari", true), 0).has_value());
    EXPECT_FALSE(catalog.contextActions(trashTile(), 0).has_value());
    // Launchpad and spacer tiles have no catalog menu type, so having no menu for them is normal
    // and leaves no diagnostic.
    EXPECT_FALSE(catalog.contextActions(Tile { "launchpad", TileContent(LaunchpadTile {}) }, 0).has_value());
    EXPECT_FALSE(catalog.contextActions(Tile { "spacer", TileContent::spacer() }, 0).has_value());
    EXPECT_EQ(catalog.diagnostics().get(), (QStringList { "Failed to load menu catalog: Missing resource MenuCatalog/menus.json",
                                               "Missing menu definition for tile type 'app'.", "Missing menu definition for tile type 'trash'." }));
}

TEST_F(MenuCatalogServiceTest, AnActionsDocumentThatFailsToDecodeNamesTheConditionText)
{
    QJsonObject broken = builtinAction("hide", "hideApp", kApp);
    // A condition without a key cannot be decoded. That fails the load of the catalog, with a
    // "Failed to load" line, instead of rejecting just this action as the rules further down do.
    broken.insert("when", QJsonObject {});
    MenuCatalogService& catalog = installCatalog(actionsDocument({ catalogPackage("p", { broken }) }), menusDocument({}));
    ASSERT_EQ(catalog.diagnostics().get().size(), 1);
    EXPECT_TRUE(catalog.diagnostics().get().first().startsWith("Failed to load menu catalog: "));
    EXPECT_TRUE(catalog.diagnostics().get().first().contains("Catalog condition must define exactly one condition key."));
}

TEST_F(MenuCatalogServiceTest, ADocumentOutsideTheFolderIsFoundAtTheTopAndReloadReplacesEverything)
{
    MenuCatalogService& catalog = installCatalog(actionsDocument({ catalogPackage("p", { builtinAction("hide", "hideApp", kApp) }) }), QJsonValue());
    const QString root = temporaryFolder() + QStringLiteral("/catalog");
    // Written beside the MenuCatalog folder and not into it; the loader looks there when the
    // folder has no such document.
    writeFile(root + QStringLiteral("/menus.json"), QJsonDocument(menusDocument({ menuDefinition("app", { actionItem("hide") }) })).toJson());
    // The menus document is on disk by now, but the service does not read it on request. The call
    // only adds a missing-menu line to the load failure, which makes the two diagnostics checked
    // next.
    catalog.contextActions(appTile("com.apple.Safari", "Safari", true), 0);
    ASSERT_EQ(catalog.diagnostics().get().size(), 2);

    catalog.reload();
    // Both old lines are gone: a reload starts its diagnostics afresh and does not append to them.
    EXPECT_EQ(catalog.diagnostics().get(), QStringList());
    EXPECT_EQ(catalog.packageSummaries().get().size(), 1);
    EXPECT_EQ(ContextAction::outline(*catalog.contextActions(appTile("com.apple.Safari", "Safari", true), 0)), QStringList { "hide" });
}

TEST_F(MenuCatalogServiceTest, MissingMenuLinesAreCappedWhileTheLoadFailureStays)
{
    MenuCatalogService& catalog = installCatalog(QJsonValue(), QJsonValue());
    // Goes five requests past the limit. Only the missing-menu lines count towards it, so the list
    // ends up with the limit plus the one load failure, which keeps its place at the front.
    for (int i = 0; i < MenuCatalogService::maxMissingMenuDiagnostics + 5; ++i)
        catalog.contextActions(trashTile(), 0);
    const QStringList lines = catalog.diagnostics().get();
    EXPECT_EQ(lines.size(), MenuCatalogService::maxMissingMenuDiagnostics + 1);
    // Both documents are missing, but only the actions document is named: it is read first, and
    // its failure ends the load.
    EXPECT_EQ(lines.first(), "Failed to load menu catalog: Missing resource MenuCatalog/actions.json");
}

// ---- Action rules ----

struct ActionRuleCase {
    // Becomes part of the test's name, so it has to be unique in its suite and made of characters
    // GoogleTest accepts there, such as letters and digits.
    const char* name;
    // Its id must not be "keep", which the test gives to the valid action it places next to this
    // one.
    QJsonObject action;
    const char* diagnostic; // empty: accepted
};

class ActionRules : public MenuCatalogServiceTest, public ::testing::WithParamInterface<ActionRuleCase> {};

TEST_P(ActionRules, RejectEachOffendingActionAndKeepTheRest)
{
    const ActionRuleCase& c = GetParam();
    // The valid action comes after the tested one, so finding it shows that a rejection does not
    // end the reading of the package.
    MenuCatalogService& catalog = installCatalog(actionsDocument({ catalogPackage("p", { c.action, builtinAction("keep", "openApp", kApp) }) }), menusDocument({}));
    EXPECT_TRUE(catalog.actionsByID().contains("keep"));
    const QString id = c.action.value("id").toString();
    if (QString::fromUtf8(c.diagnostic).isEmpty()) {
        EXPECT_TRUE(catalog.actionsByID().contains(id));
        EXPECT_EQ(catalog.diagnostics().get(), QStringList());
    } else {
        EXPECT_FALSE(catalog.actionsByID().contains(id));
        // Comparing the whole list shows that an offending action leaves one line only, for the
        // first rule it breaks.
        EXPECT_EQ(catalog.diagnostics().get(), QStringList { QString::fromUtf8(c.diagnostic) });
    }
    // The count is that of the actions written in the package, so a rejected one is included.
    EXPECT_EQ(catalog.packageSummaries().get().first().actionCount, 2);
}

QJsonObject script(const QString& id, const QString& text, const QJsonArray& inputs)
{
    // Target and script are always present here, so only the placeholder rules can reject the
    // result. The inputs passed in replace the empty default list.
    return catalogAction(id, "applescript", kApp, { { "targetApp", "com.apple.finder" }, { "script", text }, { "inputs", inputs } });
}

// A placeholder is a name directly between double braces; with blanks or a hyphen inside, the text
// is ordinary script and needs no input. Each placeholder must be listed in "inputs" and stand
// inside a quoted string. In say "x" & {{displayName}} the second quote has closed the string, so
// it is rejected, whereas the escaped quote in "a \" {{displayName}}" closes nothing and the
// action passes. Quotes after "--" belong to a comment and open no string. Unknown names are
// reported once and sorted: zeta, Alpha, zeta, beta gives Alpha, beta, zeta.
INSTANTIATE_TEST_SUITE_P(Cases, ActionRules,
    ::testing::Values(
        ActionRuleCase { "KnownBuiltin", builtinAction("a", "emptyTrash", kTrash), "" },
        ActionRuleCase { "BuiltinInOtherCase", builtinAction("a", "EmptyTrash", kTrash), "Action 'a' rejected: unknown builtin identifier" },
        ActionRuleCase { "BuiltinWithoutName", catalogAction("a", "builtin", kApp), "Action 'a' rejected: unknown builtin identifier" },
        ActionRuleCase { "ScriptWithoutTarget", catalogAction("a", "applescript", kApp, { { "script", "beep" } }), "Action 'a' rejected: AppleScript actions require targetApp" },
        ActionRuleCase { "ScriptWithEmptyTarget", catalogAction("a", "applescript", kApp, { { "targetApp", "" }, { "script", "beep" } }),
            "Action 'a' rejected: AppleScript actions require targetApp" },
        ActionRuleCase { "ScriptWithoutScript", catalogAction("a", "applescript", kApp, { { "targetApp", "x" } }), "Action 'a' rejected: AppleScript actions require script" },
        ActionRuleCase { "UnlistedPlaceholder", script("a", "say \"{{displayName}}\"", { "bundleIdentifier" }), "Action 'a' rejected: unknown placeholders: displayName" },
        ActionRuleCase { "UnlistedPlaceholdersSortedOnce", script("a", "say \"{{zeta}} {{Alpha}} {{zeta}} {{beta}}\"", {}),
            "Action 'a' rejected: unknown placeholders: Alpha, beta, zeta" },
        ActionRuleCase { "BlanksInBracesAreNoPlaceholder", script("a", "say \"{{ displayName }} {{file-path}}\"", {}), "" },
        ActionRuleCase { "ListedButUnusedInputIsFine", script("a", "say \"{{filePath}}\"", { "filePath", "displayName" }), "" },
        ActionRuleCase { "PlaceholderOutsideString", script("a", "say {{displayName}}", { "displayName" }),
            "Action 'a' rejected: placeholders outside quoted strings: displayName" },
        ActionRuleCase { "PlaceholderAfterClosedString", script("a", "say \"x\" & {{displayName}} & \"y\"", { "displayName" }),
            "Action 'a' rejected: placeholders outside quoted strings: displayName" },
        ActionRuleCase { "PlaceholderInComment", script("a", "beep -- \"{{displayName}}\"", { "displayName" }),
            "Action 'a' rejected: placeholders outside quoted strings: displayName" },
        ActionRuleCase { "PlaceholderAfterEscapedQuote", script("a", "say \"a \\\" {{displayName}}\"", { "displayName" }), "" },
        ActionRuleCase { "MenuClickWithoutTarget", catalogAction("a", "menuClick", kApp, { { "path", QJsonArray { "File" } } }),
            "Action 'a' rejected: menuClick actions require targetApp" },
        ActionRuleCase { "MenuClickWithoutPath", catalogAction("a", "menuClick", kApp, { { "targetApp", "x" } }), "Action 'a' rejected: menuClick actions require a non-empty path" },
        ActionRuleCase { "MenuClickWithEmptyPath", catalogAction("a", "menuClick", kApp, { { "targetApp", "x" }, { "path", QJsonArray {} } }),
            "Action 'a' rejected: menuClick actions require a non-empty path" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuCatalogServiceTest, ADuplicateIdIsLeftOutButCountedAndARejectedIdMayBeReused)
{
    // "broken" has no builtin identifier in the first package and is rejected, which leaves its id
    // free for the second package. "shared" was accepted there, so its second use is dropped and
    // the first definition stays in force.
    MenuCatalogService& catalog = installCatalog(
        actionsDocument({
            catalogPackage("first", { builtinAction("shared", "hideApp", kApp), catalogAction("broken", "builtin", kApp) }),
            catalogPackage("second", { builtinAction("shared", "quitApp", kApp), builtinAction("broken", "openApp", kApp), builtinAction("own", "openApp", kApp) }),
        }),
        menusDocument({}));
    EXPECT_EQ(catalog.diagnostics().get(), (QStringList { "Action 'broken' rejected: unknown builtin identifier", "Duplicate action id 'shared' in package 'second'." }));
    EXPECT_EQ(catalog.actionsByID().value("shared").builtinIdentifier, QStringLiteral("hideApp"));
    EXPECT_EQ(catalog.actionsByID().value("broken").builtinIdentifier, QStringLiteral("openApp"));
    const auto summaries = catalog.packageSummaries().get();
    ASSERT_EQ(summaries.size(), 2);
    // Counts two actions although "broken" was rejected, and the second package counts three
    // although "shared" was dropped. The empty optional belongs to a value that catalogPackage
    // does not write.
    EXPECT_EQ(summaries.at(0), (CatalogPackageSummary { "first", "first title", "Tester", "2.1", "Reviewed", std::nullopt, 2 }));
    EXPECT_EQ(summaries.at(1).actionCount, 3);
}

// ---- Menu rules ----

struct MenuRuleCase {
    // Used as the test's name, under the same limits as in the action cases.
    const char* name;
    // Becomes the menu of the app tile type, so an item that refers to a folder action is an
    // error.
    QJsonArray items;
    const char* diagnostic; // empty: accepted
};

class MenuRules : public MenuCatalogServiceTest, public ::testing::WithParamInterface<MenuRuleCase> {};

TEST_P(MenuRules, RejectTheWholeMenu)
{
    const MenuRuleCase& c = GetParam();
    // Provides one action for apps, "hide", and one for folders only, "open". The cases refer to
    // these ids, so renaming either would turn a tile type error into an unknown id.
    MenuCatalogService& catalog = installCatalog(
        actionsDocument({ catalogPackage("p", { builtinAction("hide", "hideApp", kApp), builtinAction("open", "openFolderInFinder", kFolder) }) }),
        menusDocument({ menuDefinition("app", c.items) }));
    if (QString::fromUtf8(c.diagnostic).isEmpty()) {
        EXPECT_NE(catalog.menu(MenuTileType::app), nullptr);
        EXPECT_EQ(catalog.diagnostics().get(), QStringList());
    } else {
        // One bad item costs the whole menu: the valid items beside it are not offered either.
        EXPECT_EQ(catalog.menu(MenuTileType::app), nullptr);
        EXPECT_EQ(catalog.diagnostics().get(), QStringList { QString::fromUtf8(c.diagnostic) });
    }
}

// Items are checked at every depth: "open" two submenus down is reported just as it would be at
// the top, without naming the submenus around it. An item without an action id is reported with
// the empty id ''. An alternate action must exist and support the tile type like the main one, but
// it may come without a condition.
INSTANTIATE_TEST_SUITE_P(Cases, MenuRules,
    ::testing::Values(
        MenuRuleCase { "Valid", { actionItem("hide"), dividerItem(), submenuItem("More", { actionItem("hide") }) }, "" },
        MenuRuleCase { "AlternateWithoutConditionIsAccepted", { actionItem("hide", { { "alternateAction", "hide" } }) }, "" },
        MenuRuleCase { "UnknownAction", { actionItem("nope") }, "Menu 'app' rejected: references unknown action id 'nope'" },
        MenuRuleCase { "ActionWithoutId", { QJsonObject { { "type", "action" } } }, "Menu 'app' rejected: references unknown action id ''" },
        MenuRuleCase { "ActionForAnotherTileType", { actionItem("hide"), actionItem("open") }, "Menu 'app' rejected: action 'open' does not support tile type 'app'" },
        MenuRuleCase { "UnknownAlternate", { actionItem("hide", { { "alternateAction", "gone" } }) }, "Menu 'app' rejected: references unknown alternate action id 'gone'" },
        MenuRuleCase { "AlternateForAnotherTileType", { actionItem("hide", { { "alternateAction", "open" } }) },
            "Menu 'app' rejected: alternate action 'open' does not support tile type 'app'" },
        MenuRuleCase { "SubmenuWithEmptyTitle", { submenuItem("", { actionItem("hide") }) }, "Menu 'app' rejected: submenu is missing title" },
        MenuRuleCase { "SubmenuWithoutChildren", { QJsonObject { { "type", "submenu" }, { "title", "More" } } }, "Menu 'app' rejected: submenu 'More' is empty" },
        MenuRuleCase { "BadChildDeepDown", { submenuItem("More", { submenuItem("Deeper", { actionItem("open") }) }) },
            "Menu 'app' rejected: action 'open' does not support tile type 'app'" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuCatalogServiceTest, ASecondMenuOfATileTypeIsTestedOnlyWhenTheFirstWasRejected)
{
    const QJsonObject actions = actionsDocument({ catalogPackage("p", { builtinAction("hide", "hideApp", kApp), builtinAction("quit", "quitApp", kApp) }) });
    // The first menu is valid and takes the tile type, so the second is reported as a duplicate
    // and "quit" is not offered.
    MenuCatalogService& accepted = installCatalog(actions, menusDocument({ menuDefinition("app", { actionItem("hide") }), menuDefinition("app", { actionItem("quit") }) }));
    EXPECT_EQ(accepted.diagnostics().get(), QStringList { "Duplicate menu definition for tile type 'app'." });
    EXPECT_EQ(ContextAction::outline(*accepted.contextActions(appTile("com.apple.Safari", "Safari", true), 0)), QStringList { "hide" });

    // Here the first menu is rejected and does not take the tile type. The second is then read as
    // if it were the only one, without a duplicate line.
    MenuCatalogService& retried = installCatalog(actions, menusDocument({ menuDefinition("app", { actionItem("gone") }), menuDefinition("app", { actionItem("quit") }) }));
    EXPECT_EQ(retried.diagnostics().get(), QStringList { "Menu 'app' rejected: references unknown action id 'gone'" });
    EXPECT_EQ(ContextAction::outline(*retried.contextActions(appTile("com.apple.Safari", "Safari", true), 0)), QStringList { "quit" });
}

// ---- Contexts ----

TEST_F(MenuCatalogServiceTest, TheContextOfEachTileType)
{
    // The tile is not pinned, and the flags passed here include the Option key, as the last check
    // on this context shows.
    const CatalogActionContext safari = MenuCatalogService::makeContext(appTile("com.apple.Safari", "Safari", false), 0x80000);
    EXPECT_EQ(safari.bundleIdentifier, QStringLiteral("com.apple.Safari"));
    EXPECT_EQ(safari.appBundlePath, QStringLiteral("/Applications/Safari.app"));
    // For an app the general file path is the path of its bundle; the folder path is kept for
    // folder tiles.
    EXPECT_EQ(safari.filePath, safari.appBundlePath);
    EXPECT_FALSE(safari.folderPath.has_value());
    EXPECT_TRUE(safari.isRunning);
    EXPECT_FALSE(safari.isPinned);
    EXPECT_TRUE(safari.canTogglePin);
    EXPECT_FALSE(safari.isFinder);
    EXPECT_TRUE(safari.flag(CatalogContextFlag::optionKey));

    const CatalogActionContext notes = MenuCatalogService::makeContext(appTile("com.apple.Notes", "Notes", true), 0);
    EXPECT_FALSE(notes.isRunning);
    EXPECT_TRUE(notes.isPinned);

    // An app that is not installed has no bundle to point to, so both paths stay empty instead of
    // holding an empty string.
    const CatalogActionContext unknown = MenuCatalogService::makeContext(appTile("com.example.gone", "Gone", true), 0);
    EXPECT_FALSE(unknown.appBundlePath.has_value());
    EXPECT_FALSE(unknown.filePath.has_value());

    // Finder can be neither pinned nor unpinned, whichever way its tile came about.
    for (bool pinned : { true, false }) {
        const CatalogActionContext finder = MenuCatalogService::makeContext(appTile("com.apple.finder", "Finder", pinned), 0);
        EXPECT_TRUE(finder.isFinder);
        EXPECT_FALSE(finder.canTogglePin);
    }

    const CatalogActionContext folder = MenuCatalogService::makeContext(folderTile("/home/u/Downloads", "Downloads"), 0);
    EXPECT_EQ(folder.folderPath, QStringLiteral("/home/u/Downloads"));
    EXPECT_EQ(folder.filePath, QStringLiteral("/home/u/Downloads"));
    EXPECT_EQ(folder.displayName, QStringLiteral("Downloads"));
    EXPECT_FALSE(folder.bundleIdentifier.has_value());
    // Folder and Trash tiles count as pinned, yet the pin cannot be toggled from their context, as
    // the check on canTogglePin shows for the folder.
    EXPECT_TRUE(folder.isPinned);
    EXPECT_FALSE(folder.isRunning);
    EXPECT_FALSE(folder.canTogglePin);

    const CatalogActionContext trash = MenuCatalogService::makeContext(trashTile(), 0);
    EXPECT_EQ(trash.displayName, QStringLiteral("Trash"));
    EXPECT_FALSE(trash.bundleIdentifier.has_value());
    EXPECT_FALSE(trash.filePath.has_value());
    EXPECT_FALSE(trash.folderPath.has_value());
    EXPECT_TRUE(trash.isPinned);
}

// ---- Entry building ----

class EntryBuilding : public MenuCatalogServiceTest {
protected:
    // Installs a catalog with a fixed set of actions and the given menus. When folderItems is
    // empty, the folder menu holds just "reveal". An item that names an unknown action, or one for
    // the wrong tile type, would have its whole menu rejected.
    MenuCatalogService& catalog(const QJsonArray& appItems, const QJsonArray& folderItems = {})
    {
        const QJsonObject cond { { "flag", "optionKey" } };
        // The actions differ in one trait each. "hidden" shows only for Finder, so on other tiles
        // it serves as the entry that drops out. "pin" and "option" carry a check mark that
        // follows a context flag. "renamed" and "risky" change their title or their destructive
        // mark while the app runs. "quit" and "forceQuit" share a builtin, but only the second is
        // marked destructive.
        return installCatalog(
            actionsDocument({ catalogPackage("p", {
                builtinAction("quit", "quitApp", kApp, { { "symbol", "xmark" } }),
                builtinAction("forceQuit", "quitApp", kApp, { { "destructive", true } }),
                builtinAction("hidden", "hideApp", kApp, { { "when", QJsonObject { { "flag", "isFinder" } } } }),
                builtinAction("pin", "togglePinnedApp", kApp, { { "toggleFlag", "isPinned" }, { "symbol", "" } }),
                builtinAction("option", "hideApp", kApp, { { "toggleFlag", "optionKey" } }),
                builtinAction("renamed", "openApp", QJsonArray { "app", "folder" }, { { "alternateTitle", "Open Again" }, { "alternateTitleWhen", QJsonObject { { "flag", "isRunning" } } } }),
                builtinAction("risky", "openApp", QJsonArray { "app", "folder" }, { { "destructiveWhen", QJsonObject { { "flag", "isRunning" } } } }),
                builtinAction("reveal", "revealFolderInFinder", kFolder),
            }) }),
            menusDocument({ menuDefinition("app", appItems), menuDefinition("folder", folderItems.isEmpty() ? QJsonArray { actionItem("reveal") } : folderItems) }));
    }
    QStringList outline(MenuCatalogService& service, const Tile& tile, quint64 flags = 0)
    {
        const auto entries = service.contextActions(tile, flags);
        return entries ? ContextAction::outline(*entries) : QStringList { "<none>" };
    }
    const Tile safari = appTile("com.apple.Safari", "Safari", true);
};

TEST_F(EntryBuilding, DividersNeverLeadTrailOrDouble)
{
    // "hidden" drops out for Safari, which leaves two dividers before "quit" and two after it. All
    // four go, since nothing stands on their other side.
    auto& service = catalog({ dividerItem(), actionItem("hidden"), dividerItem(), actionItem("quit"), dividerItem(), dividerItem() });
    EXPECT_EQ(outline(service, safari), QStringList { "quit" });
    // With "hidden" gone, two dividers meet between "quit" and "pin", and they are merged into
    // one.
    auto& two = catalog({ actionItem("quit"), dividerItem(), actionItem("hidden"), dividerItem(), actionItem("pin") });
    EXPECT_EQ(outline(two, safari), (QStringList { "quit", "---", "✓ pin" }));
}

TEST_F(EntryBuilding, ASubmenuWhoseEntriesAllDropOutDropsOut)
{
    // The first two submenus end up without entries, one because dividers alone do not count and
    // one because its only action is hidden. "Kept" loses its outer dividers by the same trimming
    // as a top-level menu.
    auto& service = catalog({ submenuItem("Only Dividers", { dividerItem(), dividerItem() }), submenuItem("Hidden", { actionItem("hidden") }),
        submenuItem("Kept", { dividerItem(), actionItem("quit"), dividerItem() }),
        QJsonObject { { "type", "submenu" }, { "title", "Gated" }, { "when", QJsonObject { { "flag", "isFinder" } } }, { "children", QJsonArray { actionItem("quit") } } } });
    EXPECT_EQ(outline(service, safari), (QStringList { "Kept >", "  quit" }));
}

TEST_F(EntryBuilding, TheOptionKeyPicksTheAlternateActionAndTogglesFollowTheContext)
{
    // The item carries both actions and the condition that chooses between them, so one position
    // in the menu shows either "quit" or "forceQuit", never both.
    auto& service = catalog({ actionItem("quit", { { "alternateAction", "forceQuit" }, { "alternateActionWhen", QJsonObject { { "flag", "optionKey" } } } }),
        actionItem("pin"), actionItem("option") });
    EXPECT_EQ(outline(service, safari, 0), (QStringList { "quit", "✓ pin", "option" }));
    // The flag has two effects here: it selects the alternate action, and it switches on the check
    // mark of "option", whose toggle flag is the Option key itself. "pin" depends only on the tile
    // and stays as it was.
    EXPECT_EQ(outline(service, safari, catalogOptionKeyFlag), (QStringList { "forceQuit (destructive)", "✓ pin", "✓ option" }));
    EXPECT_EQ(outline(service, appTile("com.apple.Safari", "Safari", false)), (QStringList { "quit", "pin", "option" }));
}

TEST_F(EntryBuilding, AMissingAlternateDoesNotFallBack)
{
    // The alternate is the item's own action, so with the Option key held the alternate is chosen
    // and the menu still shows a single "quit".
    auto& service = catalog({ actionItem("quit", { { "alternateAction", "quit" }, { "alternateActionWhen", QJsonObject { { "flag", "optionKey" } } } }) });
    EXPECT_EQ(outline(service, safari, catalogOptionKeyFlag), QStringList { "quit" });
}

TEST_F(EntryBuilding, AlternateTitlesDestructiveConditionsAndImages)
{
    auto& service = catalog({ actionItem("renamed"), actionItem("risky"), actionItem("quit"), actionItem("pin") });
    // Safari is running, so the condition shared by "renamed" and "risky" holds: the first takes
    // its alternate title and the second is marked destructive. Notes, on the next line, is not
    // running and shows both in their plain form.
    EXPECT_EQ(outline(service, safari), (QStringList { "Open Again", "risky (destructive)", "quit", "✓ pin" }));
    EXPECT_EQ(outline(service, appTile("com.apple.Notes", "Notes", true)), (QStringList { "renamed", "risky", "quit", "✓ pin" }));
    // The list is taken out of the returned optional, so it can be indexed after the call. The
    // indices follow the item order above: 2 is "quit" and 3 is "pin".
    const auto entries = *service.contextActions(safari, 0);
    EXPECT_EQ(entries.at(2).image, symbolImage("xmark"));
    // "pin" has an empty symbol name, which gives no image, just as if the key were absent.
    EXPECT_TRUE(entries.at(3).image.isEmpty());
    // Both entries run the same builtin on the same tile, so their ids must not be derived from
    // those alone.
    EXPECT_NE(entries.at(0).id, entries.at(1).id);
}

TEST_F(EntryBuilding, FolderTilesGetTheirOwnMenuAndOtherTilesNone)
{
    auto& service = catalog({ actionItem("quit") }, { actionItem("renamed"), actionItem("reveal") });
    EXPECT_EQ(outline(service, folderTile("/tmp/x", "x")), (QStringList { "renamed", "reveal" }));
    // The catalog defines menus for app and folder only. Asking for the Trash gives no value and
    // leaves the line checked below, while the folder request before it left none.
    EXPECT_EQ(outline(service, trashTile()), QStringList { "<none>" });
    EXPECT_EQ(service.diagnostics().get(), QStringList { "Missing menu definition for tile type 'trash'." });
}

TEST_F(EntryBuilding, AnEntryRunsItsActionLaterWithTheContextOfItsMenu)
{
    auto& service = catalog({ actionItem("quit", { { "alternateAction", "forceQuit" }, { "alternateActionWhen", QJsonObject { { "flag", "optionKey" } } } }) });
    // The Option key counts when the menu is built. Nothing is passed to the handler later, so the
    // entry has to carry the chosen action and its context with it.
    const auto entries = *service.contextActions(safari, catalogOptionKeyFlag);
    // Empties the record first, so that the next check sees only what the handler itself causes.
    desktop->clearRequests();
    entries.first().handler();
    EXPECT_TRUE(desktop->requests().isEmpty()); // the menu does not wait
    runUntilIdle();
    EXPECT_TRUE(desktop->requests().contains("forceTerminate com.apple.Safari")) << desktop->requests().join("\n").toStdString();
    // The request took effect on the simulated desktop too: Safari no longer has a process.
    EXPECT_FALSE(desktop->pidOf("com.apple.Safari").has_value());
}

// ---- The user's own catalog ----

// Writes the user's own documents (a null one is left out).
void writeUserCatalog(const QJsonValue& actions, const QJsonValue& menus)
{
    // Unlike installCatalog, this does not clear the folder first, so a document passed as null
    // keeps whatever an earlier call wrote. The service sees the files only when it loads, so call
    // this before installCatalog or before a reload.
    const QString folder = MenuCatalogService::userCatalogFolder();
    if (!actions.isNull())
        writeFile(folder + QStringLiteral("/actions.json"), QJsonDocument(actions.toObject()).toJson());
    if (!menus.isNull())
        writeFile(folder + QStringLiteral("/menus.json"), QJsonDocument(menus.toObject()).toJson());
}

// The user's packages join the carried ones under the same rules, and their menu items
// follow the carried menu's below a divider; nothing carried can be replaced.
TEST_F(MenuCatalogServiceTest, TheUsersCatalogAddsItsActionsBelowTheCarriedMenu)
{
    // The condition limits "wrap" to the tile of Notes, which lets the test compare a tile that
    // shows it with one that does not.
    const QJsonObject wrap = catalogAction("wrap", "menuClick", kApp,
        { { "targetApp", "com.apple.Notes" }, { "path", QJsonArray { "Format", "Wrap" } }, { "when", QJsonObject { { "bundleIdentifierEquals", "com.apple.Notes" } } } });
    // Holds two deliberate conflicts: "hide" is an id the carried catalog already uses, and the
    // Trash menu names an action that supports only app tiles.
    writeUserCatalog(actionsDocument({ catalogPackage("mine", { wrap, builtinAction("hide", "quitApp", kApp) }) }),
        menusDocument({ menuDefinition("app", { actionItem("wrap"), actionItem("hide") }), menuDefinition("trash", { actionItem("wrap") }) }));
    MenuCatalogService& catalog = installCatalog(actionsDocument({ catalogPackage("p", { builtinAction("hide", "hideApp", kApp) }) }),
        menusDocument({ menuDefinition("app", { actionItem("hide") }), menuDefinition("trash", {}) }));

    QStringList packages;
    for (const CatalogPackageSummary& summary : catalog.packageSummaries().get())
        packages.append(summary.id);
    EXPECT_EQ(packages, (QStringList { "p", "mine" }));
    // Lines about the user's menus begin with "Your menu", which tells them apart from those about
    // the carried ones. The rejected Trash menu does not affect the user's app menu.
    EXPECT_EQ(catalog.diagnostics().get(), (QStringList { "Duplicate action id 'hide' in package 'mine'.",
                                               "Your menu 'trash' rejected: action 'wrap' does not support tile type 'trash'" }));
    EXPECT_EQ(catalog.actionsByID().value("hide").builtinIdentifier, QStringLiteral("hideApp"));
    // The user's item "hide" is still valid although its own definition was dropped: the id leads
    // to the carried action, which therefore appears on both sides of the divider.
    EXPECT_EQ(ContextAction::outline(*catalog.contextActions(appTile("com.apple.Notes", "Notes", true), 0)), (QStringList { "hide", "---", "wrap", "hide" }));
    EXPECT_EQ(ContextAction::outline(*catalog.contextActions(appTile("com.apple.Safari", "Safari", true), 0)), (QStringList { "hide", "---", "hide" }));
    // The carried Trash menu exists but has no items, and the user's was rejected. The result is
    // an empty list and not a missing value, and no divider is added.
    EXPECT_TRUE(catalog.contextActions(trashTile(), 0)->isEmpty());
}

// A document of the user's that cannot be read is reported and leaves the carried
// catalog whole; reloading reads the mended document.
TEST_F(MenuCatalogServiceTest, ABrokenUserCatalogLeavesTheCarriedOneWhole)
{
    // The text breaks off inside the packages array, so it is not valid JSON.
    writeFile(MenuCatalogService::userCatalogFolder() + QStringLiteral("/actions.json"), "{ \"version\": 1, \"packages\": [ ");
    // This document is valid by itself, but its action "mine" would come from the broken one. The
    // single diagnostic expected below shows that the menu is not reported separately for an
    // unknown action.
    writeUserCatalog(QJsonValue(), menusDocument({ menuDefinition("app", { actionItem("mine") }) }));
    MenuCatalogService& catalog = installCatalog(actionsDocument({ catalogPackage("p", { builtinAction("hide", "hideApp", kApp) }) }),
        menusDocument({ menuDefinition("app", { actionItem("hide") }) }));
    ASSERT_EQ(catalog.diagnostics().get().size(), 1);
    EXPECT_TRUE(catalog.diagnostics().get().first().startsWith("Failed to load your menu catalog: ")) << catalog.diagnostics().get().first().toStdString();
    EXPECT_EQ(catalog.packageSummaries().get().size(), 1);
    EXPECT_EQ(ContextAction::outline(*catalog.contextActions(appTile("com.apple.Safari", "Safari", true), 0)), QStringList { "hide" });

    // Replaces only the actions document. The menus document written above is still in the folder,
    // and its item "mine" now finds its action.
    writeUserCatalog(actionsDocument({ catalogPackage("mine", { builtinAction("mine", "quitApp", kApp) }) }), QJsonValue());
    catalog.reload();
    // The reload drops the earlier failure line, and the user's item joins the carried menu below
    // a divider.
    EXPECT_TRUE(catalog.diagnostics().get().isEmpty());
    EXPECT_EQ(ContextAction::outline(*catalog.contextActions(appTile("com.apple.Safari", "Safari", true), 0)), (QStringList { "hide", "---", "mine" }));
}

} // namespace
