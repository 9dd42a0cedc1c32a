/*
 * Checks the operations on application folders in the pinned section: grouping, removing, moving,
 * naming, modes and inline expansion. Each test installs a desktop, puts known items into the
 * preferences, calls one TileStore operation and compares the stored items as short strings. The
 * expanded folders live in the store and not in the items, so they are checked apart. Write counts
 * are read before and after an operation to show that a call without effect stores nothing.
 */
#include "tests/dock_model/TileStoreTestSupport.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

const QString kPrefix = QStringLiteral("com.example.");

// Identifiers outside the test prefix stay whole, so a stray one stands out in a failed
// comparison.
QString shortName(const QString& bundleIdentifier) { return bundleIdentifier.startsWith(kPrefix) ? bundleIdentifier.mid(kPrefix.size()) : bundleIdentifier; }

// "a" for the application item of com.example.a, "G{a,b|Name}" for the folder custom:G
// ("new" for a folder made by the operation, "-" for a folder without a stored name).
QString describe(const PinnedTileItem& item)
{
    // An application item whose id does not follow from its bundle identifier is marked with
    // "app?", so a wrong id cannot pass as a correct item.
    if (item.kind == PinnedTileItemKind::app)
        return item.id == "app:" + item.bundleIdentifier.value_or(QString()) ? shortName(*item.bundleIdentifier) : "app?" + item.id;
    if (item.kind != PinnedTileItemKind::appFolder)
        return item.id;
    QStringList members;
    for (const QString& member : item.folderBundleIdentifiers)
        members.append(shortName(member));
    // "custom:" has seven characters, so custom:G becomes G. Folders made by an operation have an
    // id that cannot be predicted, hence the fixed word.
    const QString name = item.id == "custom:F" || item.id == "custom:G" ? item.id.mid(7) : QStringLiteral("new");
    return name + "{" + members.join(',') + "|" + item.folderDisplayName.value_or("-") + "}";
}

QStringList describedPinnedItems()
{
    QStringList result;
    for (const PinnedTileItem& item : PalvoPreferences::shared().pinnedItems())
        result.append(describe(item));
    return result;
}

PinnedTileItem app(const char* name) { return appItem(kPrefix + QLatin1StringView(name)); }

PinnedTileItem folder(const char* id, const QStringList& members)
{
    QStringList full;
    for (const QString& member : members)
        full.append(kPrefix + member);
    PinnedTileItem item = folderItem(QStringLiteral("custom:") + QLatin1StringView(id), full);
    // The view mode is left absent so that a test can see whether an operation writes it out. The
    // name and display mode are absent as well unless a test sets them.
    item.folderContentViewMode.reset();
    return item;
}

std::shared_ptr<SimDesktop> folderDesktop(int systemVersion = 15)
{
    return SimDesktopBuilder()
        .installedApp("com.example.a", "Alpha")
        .installedApp("com.example.b", "Beta")
        .installedApp("com.example.c", "Gamma")
        .installedApp("com.example.x", "Xeno")
        .installedApp("com.example.y", "Yank")
        .operatingSystem(systemVersion)
        .install();
}

// Items and expansion are both replaced, so that no case inherits state from the one before.
void reset(std::vector<PinnedTileItem> items, std::set<QString> expanded = {})
{
    setPinned(std::move(items));
    TileStore::shared().setExpandedInlineAppFolderIDs(std::move(expanded));
    // Pending work has to finish here, or it could be counted as an effect of the operation under
    // test.
    runUntilIdle();
}

} // namespace

// ---- Grouping ----

TEST(TileStoreAppFolders, GroupingMakesOrExtendsAFolderAndTakesTheAppsFromTheirPlaces)
{
    auto desktop = folderDesktop();
    TileStore& store = TileStore::shared();
    // An application item with neither a bundle identifier nor an "app:" id; it has a tile id to
    // aim at but nothing to group.
    PinnedTileItem noIdentifier = pinnedOfKind(PinnedTileItemKind::app, QStringLiteral("custom:N"));
    struct Case {
        const char* name;
        std::vector<PinnedTileItem> stored;
        QStringList dropped;
        QString target;
        bool result;
        QStringList expected;
        std::set<QString> expandedAfter; // custom:G starts expanded
    };
    const QString onA = QStringLiteral("pinned:app:com.example.a");
    const QString onF = QStringLiteral("pinned:custom:F");
    // The target comes first in a new folder, then the dropped applications. Two members are named
    // "Alpha + Beta", three "Alpha + 2". A folder that changes gets the name "Folder" written out,
    // so "-" marks one left alone. When c leaves G{c,x}, the one member left becomes an ordinary
    // item.
    const Case cases[] = {
        { "the folder takes the target's place", { app("x"), app("b"), app("y"), app("a") }, { "com.example.b" }, onA, true,
            { "x", "y", "new{a,b|Alpha + Beta}" }, { "custom:G" } },
        { "three applications", { app("a") }, { "com.example.b", "com.example.c" }, onA, true, { "new{a,b,c|Alpha + 2}" }, { "custom:G" } },
        { "the Finder, empty identifiers and repeats are ignored", { app("a"), app("b") },
            { "com.apple.finder", "", "com.example.b", "com.example.b", "com.example.a" }, onA, true, { "new{a,b|Alpha + Beta}" }, { "custom:G" } },
        { "only the target itself", { app("a") }, { "com.example.a", "com.apple.finder" }, onA, false, { "a" }, { "custom:G" } },
        { "into a folder", { folder("F", { "a", "b" }), app("c") }, { "com.example.c" }, onF, true, { "F{a,b,c|Folder}" }, { "custom:G" } },
        { "already in the folder", { folder("F", { "a", "b" }) }, { "com.example.a" }, onF, false, { "F{a,b|-}" }, { "custom:G" } },
        { "out of a folder of two", { folder("F", { "a", "b" }), folder("G", { "c", "x" }) }, { "com.example.c" }, onF, true,
            { "F{a,b,c|Folder}", "x" }, {} },
        { "out of a folder of three", { app("a"), folder("G", { "b", "c", "x" }) }, { "com.example.b" }, onA, true,
            { "new{a,b|Alpha + Beta}", "G{c,x|Folder}" }, {} },
        { "a missing application is a member but does not name", { app("a") }, { "com.example.gone" }, onA, true, { "new{a,gone|Alpha}" }, { "custom:G" } },
        { "onto a spacer", { pinnedOfKind(PinnedTileItemKind::spacer, "custom:S") }, { "com.example.a" }, "pinned:custom:S", false, { "custom:S" },
            { "custom:G" } },
        { "onto no tile", { app("a") }, { "com.example.b" }, "pinned:nothing", false, { "a" }, { "custom:G" } },
        { "onto an application item without identifier", { noIdentifier }, { "com.example.b" }, "pinned:custom:N", false, { "app?custom:N" },
            { "custom:G" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder custom:G is marked as expanded in each case, even where no such item is
        // stored. The expected sets show that it collapses when grouping takes a member from it,
        // also when two members remain and it is still a folder.
        reset(c.stored, { "custom:G" });
        EXPECT_EQ(store.groupApps(c.dropped, c.target), c.result);
        EXPECT_EQ(describedPinnedItems(), c.expected);
        EXPECT_EQ(store.expandedInlineAppFolderIDs(), c.expandedAfter);
    }
}

TEST(TileStoreAppFolders, ANewFolderIsStoredWithEveryFieldExplicitAndShownAtOnce)
{
    auto desktop = folderDesktop();
    TileStore& store = TileStore::shared();
    reset({ app("a"), app("b") });
    ASSERT_TRUE(store.groupApps({ "com.example.b" }, "pinned:app:com.example.a"));
    // The dragged application is gone from its old place and the folder stands where the target
    // was, at the front.
    const PinnedTileItem made = PalvoPreferences::shared().pinnedItems().front();
    EXPECT_TRUE(made.id.startsWith("custom:"));
    // Unchanged by toUpper() means that the part after the prefix has no lower-case letters.
    EXPECT_EQ(made.id.mid(7), made.id.mid(7).toUpper());
    // The seven characters of the prefix plus the 36 of a UUID with hyphens.
    EXPECT_EQ(made.id.size(), 7 + 36);
    EXPECT_EQ(made.kind, PinnedTileItemKind::appFolder);
    // The application's identifier belongs in the member list; the folder item must not keep the
    // target's.
    EXPECT_FALSE(made.bundleIdentifier);
    EXPECT_EQ(made.appFolderDisplayMode, AppFolderTileDisplayMode::grid);
    EXPECT_EQ(made.folderContentViewMode, FolderTileContentViewMode::grid);
    EXPECT_FALSE(made.widgetKind || made.widgetOwnerBundleIdentifier || made.widgetSpan);
    // Index 0 is the Finder. There is no wait between grouping and this check, so the tiles must
    // already be rebuilt when groupApps returns.
    EXPECT_EQ(shownIDs()[1], "pinned:" + made.id);
    ASSERT_TRUE(store.tiles().get()[1].content.appFolder());
    EXPECT_EQ(store.tiles().get()[1].content.appFolder()->displayName, QStringLiteral("Alpha + Beta"));
}

// ---- Members ----

TEST(TileStoreAppFolders, RemovingAnApplicationShrinksTurnsIntoTheLastOneOrRemovesTheFolder)
{
    auto desktop = folderDesktop();
    TileStore& store = TileStore::shared();
    struct Case {
        const char* name;
        QStringList members;
        QString removed;
        QStringList expected;
        bool staysExpanded;
    };
    // What counts is how many members remain: two or more stay a folder, one becomes an
    // application item in the same place, none removes the item. Removing a from a, b, a takes
    // both and leaves b alone.
    const Case cases[] = {
        { "one of two: the other's item in its place", { "a", "b" }, "com.example.b", { "x", "a", "y" }, false },
        { "one of three: still a folder", { "a", "b", "c" }, "com.example.a", { "x", "G{b,c|Folder}", "y" }, true },
        { "the last one: the folder goes", { "a" }, "com.example.a", { "x", "y" }, false },
        { "every occurrence", { "a", "b", "a" }, "com.example.a", { "x", "b", "y" }, false },
        { "not a member: nothing changes", { "a", "b" }, "com.example.c", { "x", "G{a,b|-}", "y" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset({ app("x"), folder("G", c.members), app("y") }, { "custom:G" });
        // Read after the reset, whose own writes must not be counted.
        const int writes = writeCount();
        store.removeAppFromFolder("pinned:custom:G", c.removed);
        EXPECT_EQ(describedPinnedItems(), c.expected);
        EXPECT_EQ(store.expandedInlineAppFolderIDs().contains("custom:G"), c.staysExpanded);
        // Picks out the case where the application was not a member. A real change would have
        // written the name, so "-" shows that the item is as it was stored.
        if (c.staysExpanded && c.expected[1] == "G{a,b|-}") {
            EXPECT_EQ(writeCount(), writes) << "nothing is written";
        }
    }
    reset({ app("x") });
    // The id names an application item whose identifier equals the one to remove, and it must
    // survive all the same.
    store.removeAppFromFolder("pinned:app:com.example.x", "com.example.x");
    EXPECT_EQ(describedPinnedItems(), QStringList { "x" }) << "not a folder";
}

TEST(TileStoreAppFolders, UngroupingAndMovingInsideTheFolder)
{
    auto desktop = folderDesktop();
    TileStore& store = TileStore::shared();
    reset({ app("x"), folder("G", { "a", "b", "c" }), app("y") }, { "custom:G" });
    // The members take the folder's place in their order, between x and y, and the folder's id
    // leaves the expanded set.
    store.ungroupAppFolder("pinned:custom:G");
    EXPECT_EQ(describedPinnedItems(), (QStringList { "x", "a", "b", "c", "y" }));
    EXPECT_TRUE(store.expandedInlineAppFolderIDs().empty());

    struct Case {
        QString moved;
        qsizetype index;
        QString expected;
    };
    // An index outside the list is brought to the nearest end: -1 puts c first and 99 puts a last.
    const Case cases[] = {
        { "com.example.c", -1, "G{c,a,b|Folder}" },
        { "com.example.a", 99, "G{b,c,a|Folder}" },
        { "com.example.b", 1, "G{a,b,c|-}" },  // its own place: nothing stored
        { "com.example.d", 0, "G{a,b,c|-}" },  // not a member
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved.toStdString());
        reset({ folder("G", { "a", "b", "c" }) });
        const int writes = writeCount();
        store.moveAppInFolder("pinned:custom:G", c.moved, c.index);
        EXPECT_EQ(describedPinnedItems(), QStringList { c.expected });
        // The two cases without effect are recognized by the name that was not written out.
        if (c.expected.endsWith("|-}")) {
            EXPECT_EQ(writeCount(), writes);
        }
    }
}

// ---- Name ----

TEST(TileStoreAppFolders, NamesAreNormalizedAndAnEqualNameWritesNothing)
{
    auto desktop = folderDesktop();
    TileStore& store = TileStore::shared();
    struct Case {
        QString entered;
        QString stored;
    };
    // Runs of white space become one space and both ends are trimmed. This covers tabs and line
    // breaks as well as the em space U+2003 and the line separator U+2028. A name with nothing
    // left becomes "Folder".
    const Case cases[] = {
        { "  Two \t\t   Words \n", "Two Words" },
        { "   ", "Folder" },
        { "\n\tA\u2003B\u2028", "A B" },
        { "Work", "Work" },
    };
    for (const Case& c : cases) {
        reset({ folder("G", { "a", "b" }) });
        store.setAppFolderName("pinned:custom:G", c.entered);
        EXPECT_EQ(describedPinnedItems(), QStringList { "G{a,b|" + c.stored + "}" }) << c.entered.toStdString();
    }
    // The loop's last case leaves "Work" stored, and the next call depends on that. " Work\n"
    // equals it only after normalizing, so the comparison must use the normalized name.
    const int writes = writeCount();
    store.setAppFolderName("pinned:custom:G", " Work\n");
    EXPECT_EQ(writeCount(), writes) << "the stored name already";
    // Starts again from a folder without a name. "Folder" is what such a folder shows anyway, but
    // an absent name and a stored one are not equal here, so this does write.
    reset({ folder("G", { "a", "b" }) });
    store.setAppFolderName("pinned:custom:G", "Folder");
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems().front().folderDisplayName, QStringLiteral("Folder")) << "an absent name is written out";
    // Storing a name also fills in the absent display mode, unlike the mode setters, which leave
    // other fields alone.
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems().front().appFolderDisplayMode, AppFolderTileDisplayMode::grid);
}

TEST(TileStoreAppFolders, RenamingAsksInAnAlertWithATextField)
{
    auto desktop = folderDesktop();
    TileStore& store = TileStore::shared();
    PinnedTileItem named = folder("G", { "a", "b" });
    named.folderDisplayName = QStringLiteral("Tools");
    reset({ named, app("x") });

    // The answer and the text are prepared beforehand because renameAppFolder shows the alert and
    // has finished with it when it returns. Answer 0 is the first button, Rename, and 1 is Cancel.
    desktop->answerNextAlert(0);
    desktop->typeInNextAlertTextField("  Daily   tools ");
    store.renameAppFolder("pinned:custom:G");
    ASSERT_EQ(desktop->alertsShown().size(), 1);
    const Alert& alert = desktop->alertsShown().first();
    EXPECT_EQ(alert.messageText, QStringLiteral("Rename Folder"));
    EXPECT_EQ(alert.informativeText, QStringLiteral("Choose a name for this app folder."));
    EXPECT_EQ(alert.buttons, (QStringList { "Rename", "Cancel" }));
    EXPECT_EQ(alert.style, AlertStyle::informational);
    // The field holds the current name "Tools" next to the fallback name "Folder".
    EXPECT_EQ(alert.textField, (AlertTextField { "Tools", "Folder", 260, 24 }));
    // The typed text goes through the same normalizing as a name set directly: the ends are
    // trimmed and three spaces become one.
    EXPECT_EQ(describedPinnedItems().first(), QStringLiteral("G{a,b|Daily tools}"));

    desktop->answerNextAlert(1);
    // Text is typed here too, so that the unchanged name shows Cancel discards it.
    desktop->typeInNextAlertTextField("Ignored");
    store.renameAppFolder("pinned:custom:G");
    EXPECT_EQ(describedPinnedItems().first(), QStringLiteral("G{a,b|Daily tools}")) << "Cancel";

    store.renameAppFolder("pinned:app:com.example.x");
    // Both alerts come from the two renames of the folder, the cancelled one included.
    EXPECT_EQ(desktop->alertsShown().size(), 2) << "no alert for an application";
}

TEST(TileStoreAppFolders, ASuggestedNameReplacesOnlyTheUntouchedFirstName)
{
    auto desktop = folderDesktop(26);
    TileStore& store = TileStore::shared();
    // The suggestion arrives after the user renamed the folder: the user's name stays.
    reset({ app("a"), app("b") });
    ASSERT_TRUE(store.groupApps({ "com.example.b" }, "pinned:app:com.example.a"));
    const QString id = PalvoPreferences::shared().pinnedItems().front().id;
    // The rename has to come before runUntilIdle, so that a suggestion still pending meets a name
    // that is no longer the folder's first one.
    store.setAppFolderName("pinned:" + id, "Mine");
    runUntilIdle();
    EXPECT_EQ(describedPinnedItems(), QStringList { "new{a,b|Mine}" });

    struct Case {
        const char* name;
        std::vector<PinnedTileItem> stored;
        std::optional<QString> suggestion;
        QStringList expected;
    };
    // The stored name equals the first name passed below, which is how a folder the user has not
    // renamed is recognized.
    PinnedTileItem fresh = folder("G", { "a", "b" });
    fresh.folderDisplayName = QStringLiteral("Alpha + Beta");
    PinnedTileItem renamed = fresh;
    renamed.folderDisplayName = QStringLiteral("Mine");
    PinnedTileItem unnamed = folder("G", { "a", "b" });
    // The suggestion is applied only if a folder with the id still exists, its name still equals
    // the first name, and there is a suggestion. If one of these fails, the items stay as they
    // are.
    const Case cases[] = {
        { "still its first name", { fresh }, "Work Tools", { "G{a,b|Work Tools}" } },
        { "renamed meanwhile", { renamed }, "Work Tools", { "G{a,b|Mine}" } },
        { "dissolved meanwhile", { app("a") }, "Work Tools", { "a" } },
        { "no suggestion", { fresh }, std::nullopt, { "G{a,b|Alpha + Beta}" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.stored);
        store.applySuggestedFolderName("custom:G", "Alpha + Beta", c.suggestion);
        EXPECT_EQ(describedPinnedItems(), c.expected);
    }
    // The stored item has no name at all, yet it must match the first name "Folder".
    reset({ unnamed });
    store.applySuggestedFolderName("custom:G", "Folder", QStringLiteral("Pair"));
    EXPECT_EQ(describedPinnedItems(), QStringList { "G{a,b|Pair}" }) << "an absent name counts as \"Folder\"";
}

// ---- Modes and the inline expansion ----

TEST(TileStoreAppFolders, ModesAndTheInlineExpansion)
{
    auto desktop = folderDesktop();
    TileStore& store = TileStore::shared();
    const QString g = QStringLiteral("pinned:custom:G");

    PinnedTileItem inlineFolder = folder("G", { "a", "b" });
    // The enumerator ends in an underscore because inline is a C++ keyword.
    inlineFolder.folderContentViewMode = FolderTileContentViewMode::inline_;
    reset({ inlineFolder, app("x") }, { "custom:G" });
    // The folder starts out expanded and inline. Without the collapse its id would stay in the
    // set, and the folder would open by itself when set back to inline.
    store.setAppFolderContentViewMode(g, FolderTileContentViewMode::list);
    EXPECT_TRUE(store.expandedInlineAppFolderIDs().empty()) << "leaving inline collapses";
    EXPECT_EQ(store.appFolderContentViewMode(g), FolderTileContentViewMode::list);
    EXPECT_FALSE(PalvoPreferences::shared().pinnedItems().front().appFolderDisplayMode) << "other fields stay as stored";
    store.setAppFolderContentViewMode(g, FolderTileContentViewMode::inline_);
    EXPECT_TRUE(store.expandedInlineAppFolderIDs().empty()) << "the next click expands";

    reset({ folder("G", { "a", "b" }) });
    // Taken after the reset of a folder that has neither mode stored.
    int writes = writeCount();
    store.setAppFolderContentViewMode(g, FolderTileContentViewMode::grid);
    store.setAppFolderDisplayMode(g, AppFolderTileDisplayMode::grid);
    EXPECT_EQ(writeCount(), writes) << "absent counts as grid";
    store.setAppFolderDisplayMode(g, AppFolderTileDisplayMode::stack);
    EXPECT_EQ(store.appFolderDisplayMode(g), AppFolderTileDisplayMode::stack);
    // Setting the display mode must not write out the view mode, which is still absent.
    EXPECT_FALSE(PalvoPreferences::shared().pinnedItems().front().folderContentViewMode);

    // One id matches no item and the other an application. The getters answer with grid and the
    // setter changes nothing, so callers need not check the kind first.
    for (const QString& other : { QStringLiteral("pinned:nothing"), QStringLiteral("pinned:app:com.example.x") }) {
        reset({ app("x") });
        EXPECT_EQ(store.appFolderDisplayMode(other), AppFolderTileDisplayMode::grid);
        EXPECT_EQ(store.appFolderContentViewMode(other), FolderTileContentViewMode::grid);
        store.setAppFolderDisplayMode(other, AppFolderTileDisplayMode::stack);
        EXPECT_EQ(describedPinnedItems(), QStringList { "x" });
    }

    reset({ inlineFolder });
    // Kept to show at the end that expanding and collapsing leave the stored items untouched.
    const auto items = PalvoPreferences::shared().pinnedItems();
    const int rebuilds = store.rebuildCount();
    store.toggleInlineAppFolder("custom:G");
    EXPECT_EQ(store.expandedInlineAppFolderIDs(), std::set<QString> { "custom:G" });
    // The rebuild has happened by the time the toggle returns, and there is exactly one.
    EXPECT_EQ(store.rebuildCount(), rebuilds + 1);
    // A member's tile id holds both the folder's id and the application's, so it cannot clash with
    // the same application pinned on its own.
    EXPECT_TRUE(shownIDs().contains("folder-running:custom:G:com.example.b")) << "the members show after the folder";
    store.toggleInlineAppFolder("custom:G");
    EXPECT_TRUE(store.expandedInlineAppFolderIDs().empty());
    EXPECT_EQ(PalvoPreferences::shared().pinnedItems(), items);
}
