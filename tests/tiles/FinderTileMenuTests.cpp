/*
 * Checks the entries that the Finder tile adds to its menu: the home folder, the recent files and
 * the divider before the rest, along with the folder submenus. The fixture puts a recent items
 * file of its own into the platform, and recentFiles writes that file and has the shared service
 * read it again. The entries under test are then built from what the service holds, so recentFiles
 * has to come before them whenever their number matters.
 */
#include "platform/Platform.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "platform/sim/SimPowerCommands.h"
#include "start_menu/RecentFilesService.h"
#include "tests/support/TestWorld.h"
#include "tiles/menus/TileContextMenus.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

class FinderTileMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimDesktopBuilder().install();
        xbel = temporaryFolder() + "/recently-used.xbel";
        // Comes after the simulated desktop is installed, so that this file is the one in use. It
        // does not exist until recentFiles writes it.
        Platform::install<RecentItemsFile>(std::make_shared<SimRecentItemsFile>(xbel));
    }
    // Replaces the whole list with the given number of files, newest first: file0 gets minute 59,
    // file1 minute 58, and so on down. That gives valid times for up to 60 files. Opening for
    // writing empties the old document, so tests can call this in a loop, and a count of 0 clears
    // the list.
    void recentFiles(int count)
    {
        QByteArray doc = "<xbel version=\"1.0\">";
        for (int i = 0; i < count; ++i)
            doc += QStringLiteral("<bookmark href=\"file:///docs/file%1.txt\" modified=\"2026-01-01T00:%2:00Z\"/>").arg(i).arg(59 - i, 2, 10, QLatin1Char('0')).toUtf8();
        doc += "</xbel>";
        QFile file(xbel);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(doc);
        // Closed before the refresh, so the service reads a complete document.
        file.close();
        RecentFilesService::shared().refresh();
        runUntilIdle();
        // The service must have taken up the new list before any menu is built; a leftover count
        // from an earlier case would make the results below meaningless.
        ASSERT_EQ(RecentFilesService::shared().recentURLs().get().size(), count);
    }
    static QList<ContextAction> menu() { return { ContextAction::makeAction("Open", [] {}) }; }
    static AppTile finder() { return AppTile { "com.apple.finder", "Finder", std::nullopt }; }
    QString xbel;
};

// The identifier has to match exactly: neither a longer one with the same beginning nor one with a
// capital F will do. Two recent files are present, so a wrongly added block would show.
TEST_F(FinderTileMenu, OnlyTheFinderGetsTheBlock)
{
    recentFiles(2);
    for (const char* id : { "com.apple.Safari", "com.apple.finder.helper", "com.apple.Finder" })
        EXPECT_EQ(ContextAction::outline(TileMenus::finderHomeAndRecentEntries(menu(), AppTile { id, "X", std::nullopt })), QStringList { "Open" }) << id;
}

TEST_F(FinderTileMenu, HomeThenRecentFilesThenADividerBeforeTheMenu)
{
    // The home entry carries the folder's own name, which depends on the account running the test.
    const QString home = QFileInfo(QDir::homePath()).fileName();
    const struct {
        const char* name;
        int recent;
        QList<ContextAction> menu;
        QStringList expected;
    } cases[] = {
        { "no recent files", 0, menu(), { home, "---", "Open" } },
        { "an empty menu ends without a divider", 0, {}, { home } },
        { "a menu that starts with a divider gets no second one", 0, { ContextAction::makeDivider(), ContextAction::makeAction("Quit", [] {}) }, { home, "---", "Quit" } },
        { "two recent files", 2, menu(), { home, "---", "file0.txt", "file1.txt", "---", "Open" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for 0 as well, since it clears what an earlier case left in the shared service.
        recentFiles(c.recent);
        QStringList titles;
        for (const ContextAction& action : TileMenus::finderHomeAndRecentEntries(c.menu, finder()))
            titles << (action.kind == ContextAction::Kind::divider ? QStringLiteral("---") : action.title);
        EXPECT_EQ(titles, c.expected);
    }
}

TEST_F(FinderTileMenu, TenRecentFilesStandDirectlyAndTheRestGoUnderMore)
{
    const struct {
        int recent;
        qsizetype direct;
        qsizetype more; // -1: no "More"
    } cases[] = { { 10, 10, -1 }, { 11, 10, 1 }, { 50, 10, 40 } };
    // Direct and further entries add up to the count: 11 files give 10 and 1, 50 give 10 and 40.
    // At exactly 10 there is no submenu.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recent);
        recentFiles(c.recent);
        const QList<ContextAction> entries = TileMenus::recentFileEntries();
        const qsizetype files = std::count_if(entries.begin(), entries.end(), [](const ContextAction& a) { return a.title.startsWith("file"); });
        EXPECT_EQ(files, c.direct);
        const auto more = std::find_if(entries.begin(), entries.end(), [](const ContextAction& a) { return a.title == "More"; });
        if (c.more < 0) {
            EXPECT_EQ(more, entries.end());
        } else {
            ASSERT_NE(more, entries.end());
            const QList<ContextAction> children = more->childrenProvider();
            EXPECT_EQ(children.size(), c.more);
            // Numbering starts at 0, so file10 is the eleventh file and the submenu carries on
            // where the direct entries stop.
            EXPECT_EQ(children.front().title, "file10.txt");
        }
    }
}

TEST_F(FinderTileMenu, FolderSubmenusListByNameAndEndWithOpenInFinder)
{
    const QString root = temporaryFolder() + "/home";
    QDir().mkpath(root + "/Empty");
    QDir().mkpath(root + "/Projects");
    for (const char* name : { "c.txt", "B.txt", "a.txt", ".hidden" })
        QFile(root + "/" + name).open(QIODevice::WriteOnly);

    // An empty folder gives the closing entry alone, without a notice or a divider.
    EXPECT_EQ(ContextAction::outline(TileMenus::folderContentsEntries(QUrl::fromLocalFile(root + "/Empty"))), QStringList { "Open in Finder" });
    QStringList titles;
    for (const ContextAction& action : TileMenus::folderContentsEntries(QUrl::fromLocalFile(root)))
        titles << (action.kind == ContextAction::Kind::divider ? QStringLiteral("---") : action.title);
    // Case does not count, or "B.txt" would come before "a.txt". Folders are sorted among the
    // files, and the hidden file is left out.
    EXPECT_EQ(titles, (QStringList { "a.txt", "B.txt", "c.txt", "Empty", "Projects", "---", "Open in Finder" }));
    // A folder that cannot be read gives the notice alone, without the closing entry.
    EXPECT_EQ(ContextAction::outline(TileMenus::folderContentsEntries(QUrl::fromLocalFile(root + "/missing"))), QStringList { "Can't read folder" });
}

} // namespace
