// The dock's menus on a Linux desktop name its file manager wherever they offer it.
#include "tests/tiles/TileViewModelTestSupport.h"

#include "tests/support/LinuxDesktopWords.h"
#include "tests/support/TestFiles.h"
#include "tiles/menus/FileMenus.h"
#include "tiles/menus/TileContextMenus.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

QStringList outline(const QList<ContextAction>& actions, bool expand = false) { return ContextAction::outline(actions, expand); }

TEST(MenusOnALinuxDesktop, EveryEntryThatOpensTheFileManagerNamesIt)
{
    TileWorld world;
    installLinuxDesktopNames();
    const QString root = temporaryFolder() + "/Folder";
    writeFile(root + "/note.txt", "x");
    QDir().mkpath(root + "/Empty");
    const QUrl folder = QUrl::fromLocalFile(root);

    // An application's Options, a folder tile's own entries.
    EXPECT_TRUE(outline(TileMenus::contextActions(appTile("com.example.mail", "Mail"), 0, std::nullopt)).contains("  Show in Files"));
    const QStringList folderMenu = outline(TileMenus::contextActions(Tile { "trailing:f", FolderTile { folder, "Folder" } }, 0, std::nullopt));
    EXPECT_EQ(folderMenu.filter(" Files"), (QStringList { "Open in Files", "Reveal in Files" }));
    // The Finder tile's folder submenus, and a file's entries there.
    EXPECT_EQ(outline(TileMenus::folderContentsEntries(QUrl::fromLocalFile(root + "/Empty"))), QStringList { "Open in Files" });
    EXPECT_EQ(outline(TileMenus::folderContentsEntries(folder), true).filter("Reveal in"), QStringList { "  Reveal in Files" });
    // The list of a folder ends with it; a file's actions reveal in it.
    EXPECT_EQ(outline(FileMenus::folderListLevel(folder, FolderTileSortMode::name, 20)).last(), "Open in Files");
    EXPECT_TRUE(outline(FileMenus::fileActionsMenu(QUrl::fromLocalFile(root + "/note.txt"))).contains("Reveal in Files"));
}

} // namespace
