/*
 * These tests cover the picture a folder tile shows: a stack of its first items, the folder's icon
 * or an open plate. Folders with known modification times are written to a temporary place, and a
 * view model is given a tile, an open flag and a face size through update(). Its preview, stack
 * and drawn entries are then read back. The face watches its folder while it is on screen, through
 * a shared service that counts owners, and custom icons come from shared preferences, so changes
 * there reach a face without another update().
 */
#include "folders/FolderAccessService.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWorld.h"
#include "tiles/FolderTileViewModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <utime.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// Builds a fresh folder whose files get older times the earlier they are listed: the first is 100
// s old, the next 99 s, and so on. The order of the list is thus the order from oldest to newest.
QString folderWith(const QString& name, const QStringList& files)
{
    const QString path = temporaryFolder() + "/" + name;
    QDir(path).removeRecursively();
    // Needed for an empty file list, where no file would be written to bring the folder into
    // being.
    QDir().mkpath(path);
    int age = 100;
    for (const QString& file : files) {
        writeFile(path + "/" + file);
        // Files written in quick succession could share a timestamp and leave the date order open,
        // so each one gets its own whole second.
        const qint64 when = QDateTime::currentSecsSinceEpoch() - age--;
        utimbuf times { when, when };
        ::utime(QFile::encodeName(path + "/" + file).constData(), &times);
    }
    return path;
}

FolderTile tileFor(const QString& path, FolderTileSortMode sort = FolderTileSortMode::name,
                   FolderTileDisplayMode display = FolderTileDisplayMode::contents)
{
    FolderTile tile;
    tile.url = QUrl::fromLocalFile(path);
    tile.displayName = QFileInfo(path).fileName();
    tile.displayMode = display;
    tile.sortMode = sort;
    return tile;
}

QStringList previewNames(const FolderTileViewModel& face)
{
    QStringList names;
    for (const QUrl& url : face.preview())
        names << url.fileName();
    return names;
}

// Installs the simulated desktop afresh before each test.
class FolderTileFace : public ::testing::Test {
protected:
    void SetUp() override { SimDesktopBuilder().install(); }
};

} // namespace

TEST_F(FolderTileFace, StacksUpToThreeItemsOrPlacesThreeCopiesOfTheFolderIcon)
{
    const TileImageRequest folderIcon { TileImageRequest::Source::fileIcon, "/f" };
    const Size face { 60, 60 };
    struct Expected {
        // The top edge of the picture, its opacity and its scale. For items, opacity drops by 0.12
        // with each step back: 1, 0.88, 0.76.
        double y, opacity, scale;
        int z;
    };
    struct Case {
        int items;
        QList<Expected> expected;
        // Folder copies take 0.8 of the 60-point face, which is 48 with a margin of 6; items take
        // 0.82, which is 49.2 with a margin of 5.4. The y values above are these margins plus a
        // shift.
        double side;
    } cases[] = {
        // No items: the copies at -4, 0, +4; the middle one full, the lower one in front.
        { 0, { { 6 - 4, 0.55, 0.92, 0 }, { 6, 1, 1, 1 }, { 6 + 4, 0.55, 0.92, 2 } }, 48 },
        { 1, { { 5.4, 1, 1, 1 } }, 49.2 },
        // Item 0 two points low and in front, item 1 two points high behind it.
        { 2, { { 5.4 + 2, 1, 1, 2 }, { 5.4 - 2, 0.88, 1, 1 } }, 49.2 },
        { 3, { { 5.4 + 4, 1, 1, 3 }, { 5.4, 0.88, 1, 2 }, { 5.4 - 4, 0.76, 1, 1 } }, 49.2 },
        { 10, { { 5.4 + 4, 1, 1, 3 }, { 5.4, 0.88, 1, 2 }, { 5.4 - 4, 0.76, 1, 1 } }, 49.2 },
    };
    for (const Case& c : cases) {
        QList<QUrl> items;
        for (int i = 0; i < c.items; ++i)
            items << QUrl::fromLocalFile(QStringLiteral("/f/item%1.txt").arg(i));
        const QList<FolderStackImage> stack = FolderTileViewModel::stackLayout(items, folderIcon, face);
        // Stops the test on a mismatch, because the loop below uses the same index for both lists.
        // Ten items still give three pictures, the same as for three items.
        ASSERT_EQ(stack.size(), c.expected.size()) << c.items;
        for (int i = 0; i < stack.size(); ++i) {
            EXPECT_NEAR(stack[i].rect.size.width, c.side, 1e-9) << c.items << " #" << i;
            EXPECT_NEAR(stack[i].rect.origin.x, (60 - c.side) / 2, 1e-9) << c.items << " #" << i;
            EXPECT_NEAR(stack[i].rect.origin.y, c.expected[i].y, 1e-9) << c.items << " #" << i;
            EXPECT_NEAR(stack[i].opacity, c.expected[i].opacity, 1e-9) << c.items << " #" << i;
            EXPECT_NEAR(stack[i].scale, c.expected[i].scale, 1e-9) << c.items << " #" << i;
            // Depth runs against the index for items, so that the first item covers those behind
            // it. In the empty case it rises instead, with the lowest copy in front.
            EXPECT_EQ(stack[i].z, c.expected[i].z) << c.items << " #" << i;
        }
        if (c.items == 0) {
            EXPECT_EQ(stack[0].image, folderIcon);
        }
    }
}

TEST_F(FolderTileFace, ShowsTheFirstItemsInTheTileOrderAndFollowsSettingsAndChanges)
{
    const QString path = folderWith("stack", { "c.txt", "a.txt", "d.txt", "b.txt" });
    FolderTileViewModel face;
    face.update({ tileFor(path, FolderTileSortMode::name), false, { 60, 60 } });
    // Four files but three pictures, so d.txt, last by name, is left out.
    EXPECT_EQ(previewNames(face), (QStringList { "a.txt", "b.txt", "c.txt" }));
    EXPECT_EQ(face.face(), "contents");
    // The entries the view draws follow the face's size (a magnified tile), in place.
    auto entry = [&](int i) { return qobject_cast<FolderStackEntry*>(face.stackEntries().value(i)); };
    ASSERT_EQ(face.stackEntries().size(), 3);
    // The pointer is kept to show later that a resize updates this object; replacing it would make
    // the view rebuild its picture.
    FolderStackEntry* first = entry(0);
    const double atRest = first->rect().width();
    // Only what follows the size is announced: the pictures' looks and the face's kind stay put.
    int moves = 0;
    int restyles = 0;
    int faceChanges = 0;
    int faceGeometryChanges = 0;
    QObject::connect(first, &FolderStackEntry::rectChanged, [&] { ++moves; });
    QObject::connect(first, &FolderStackEntry::changed, [&] { ++restyles; });
    QObject::connect(&face, &FolderTileViewModel::changed, [&] { ++faceChanges; });
    QObject::connect(&face, &FolderTileViewModel::geometryChanged, [&] { ++faceGeometryChanges; });
    face.update({ tileFor(path, FolderTileSortMode::name), false, { 90, 90 } });
    EXPECT_EQ(entry(0), first) << "the same entry, updated";
    // The side is a fixed share of the face, so going from 60 to 90 takes it from 49.2 to 73.8.
    EXPECT_NEAR(first->rect().width(), atRest * 1.5, 1e-9);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(restyles, 0);
    // A resize is announced through geometryChanged alone, so listeners to changed have nothing to
    // redo while a tile is being magnified.
    EXPECT_EQ(faceChanges, 0);
    EXPECT_EQ(faceGeometryChanges, 1) << "the open plate follows the size";
    face.update({ tileFor(path, FolderTileSortMode::name), false, { 60, 60 } });
    EXPECT_NEAR(first->rect().width(), atRest, 1e-9);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entry(i)->image(), face.stack()[i]) << i;

    // A new sort mode reorders without any file-system event.
    face.update({ tileFor(path, FolderTileSortMode::dateModified), false, { 60, 60 } });
    // Newest first: b.txt was listed last when the folder was made, then d.txt and a.txt. The
    // oldest, c.txt, drops out.
    EXPECT_EQ(previewNames(face), (QStringList { "b.txt", "d.txt", "a.txt" }));

    // The open plate in both display modes while the popover or fan is up.
    face.update({ tileFor(path, FolderTileSortMode::dateModified, FolderTileDisplayMode::folder), true, { 60, 60 } });
    EXPECT_EQ(face.face(), "open");
    // The plate takes 0.8 of the face, 48 of 60 points, centred with 6 points on each side.
    EXPECT_EQ(face.openPlateRect(), QRectF(6, 6, 48, 48));
    face.update({ tileFor(path, FolderTileSortMode::dateModified, FolderTileDisplayMode::folder), false, { 60, 60 } });
    EXPECT_EQ(face.face(), "folder");

    // On screen it watches; a change of the folder reloads the stack.
    face.setOnScreen(true);
    // Its modification time is now, more than a minute after the other files', so it must come
    // first in date order.
    writeFile(path + "/0 newest.txt");
    // Stands in for the file-system event. The tile is in folder mode at this point, yet the
    // preview is still reloaded.
    FolderAccessService::shared().folderDidChange(QUrl::fromLocalFile(path));
    runUntilIdle();
    EXPECT_EQ(previewNames(face).value(0), "0 newest.txt");
    EXPECT_EQ(qobject_cast<FolderStackEntry*>(face.stackEntries().value(0))->source(), face.stack()[0].image.url())
        << "the entries follow the folder";

    // An unreadable folder shows the placeholder.
    face.update({ tileFor(temporaryFolder() + "/gone"), false, { 60, 60 } });
    EXPECT_TRUE(face.preview().isEmpty());
    // The three pictures are the folder-icon copies used when there are no items, so a missing
    // folder looks like an empty one.
    EXPECT_EQ(face.stack().size(), 3);
    EXPECT_EQ(face.stackEntries().size(), 3);
}

TEST_F(FolderTileFace, EachFaceWatchesUnderItsOwnOwnerSoOneLeavingKeepsTheOthersWatch)
{
    const QString path = folderWith("shared", { "a.txt" });
    const QUrl url = QUrl::fromLocalFile(path);
    // Held by pointer so that this face can be destroyed in the middle of the test while the other
    // lives on.
    auto first = std::make_unique<FolderTileViewModel>();
    FolderTileViewModel second;
    first->update({ tileFor(path), false, { 60, 60 } });
    second.update({ tileFor(path), false, { 60, 60 } });
    EXPECT_EQ(FolderAccessService::shared().watchedFolderCount(), 0) << "off screen, nothing is watched";

    first->setOnScreen(true);
    second.setOnScreen(true);
    // Two owners of one folder's watch. If both faces used the same ID, the first to leave would
    // end the watch for the other.
    EXPECT_EQ(FolderAccessService::shared().watchOwners(url).size(), 2);
    first->setOnScreen(false);
    EXPECT_EQ(FolderAccessService::shared().watchOwners(url), QSet<QString> { second.watcherOwnerID() });
    first.reset();
    // The second face is still on screen, so changing its folder must also move its watch; nothing
    // else here would release it.
    second.update({ tileFor(temporaryFolder()), false, { 60, 60 } });
    EXPECT_TRUE(FolderAccessService::shared().watchOwners(url).isEmpty()) << "moving to another folder lets go";
}

TEST_F(FolderTileFace, TheUsersIconForTheFolderReplacesItsIconWithItsPadding)
{
    const QString path = folderWith("custom", {});
    const QString icon = temporaryFolder() + "/icon.png";
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(icon));
    FolderTileViewModel face;
    face.update({ tileFor(path, FolderTileSortMode::name, FolderTileDisplayMode::folder), false, { 60, 60 } });
    EXPECT_EQ(face.folderIcon().source, TileImageRequest::Source::fileIcon);

    PalvoPreferences::shared().setFolderIconOverride(path, icon, 0.1);
    // No update() comes between the preference and this check: the icon is looked up with the
    // current override.
    EXPECT_EQ(face.folderIcon(), (TileImageRequest { TileImageRequest::Source::file, icon }));
    // Padding is stored as a share of the face: 0.1 × 60 = 6 points.
    EXPECT_DOUBLE_EQ(face.iconPadding(), 6);

    // A deleted icon file: the folder's own icon, no padding.
    QFile::remove(icon);
    // The override is still set but its file is gone, so the face falls back by itself. The
    // padding must go too, as it belongs to the custom picture.
    EXPECT_EQ(face.folderIcon().source, TileImageRequest::Source::fileIcon);
    EXPECT_DOUBLE_EQ(face.iconPadding(), 0);
}
