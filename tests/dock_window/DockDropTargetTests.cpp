#include "dock_editor/DockDragService.h"
#include "dock_model/DockLayoutService.h"
#include "dock_model/TileStore.h"
#include "dock_window/DockDropTarget.h"
#include "dock_window/DockTileFeed.h"
#include "dock_window/MainWindow.h"
#include "dock_window/TileContainerViewModel.h"
#include "foundation/Log.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/DockSettingsService.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/dock_model/TileStoreTestSupport.h"
#include "tests/support/DockWindowSupport.h"
#include "tests/support/ProcessUntil.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TestWorld.h"
#include "tiles/TileNeighbours.h"
#include "tests/workspace/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

using namespace palvo;
using namespace palvo::test;

namespace {

const QString kDropTrash = QStringLiteral("trailing:trash");

// The dock of the simulated desktop with two pinned applications (A, B) and the Trash,
// shown in its window; what is dragged in comes from a temporary folder.
class DockDropTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = temporaryFolder();
        for (const char* name : { "A", "B", "N" })
            QDir().mkpath(root + "/" + name + ".app");
        desktop = SimDesktopBuilder()
                      .installedApp("com.example.A", "A").bundleURL(url("A.app"))
                      .installedApp("com.example.B", "B").bundleURL(url("B.app"))
                      .installedApp("com.example.N", "N").bundleURL(url("N.app"))
                      .install();
        window = makePinnedDockWindow({ appItem("com.example.A"), appItem("com.example.B") });
    }
    void TearDown() override
    {
        window.reset();
        runUntilIdle();
    }

    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(root + "/" + relative); }
    QUrl folder(const QString& name) const
    {
        QDir().mkpath(root + "/" + name);
        return url(name);
    }
    QUrl document(const QString& name) const
    {
        QFile file(root + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write("text");
        return url(name);
    }

    // A folder tile shown as a folder in grid view (one that springs open) before the
    // Trash; its shown id.
    QString addSpringingFolder()
    {
        QDir().mkpath(root + "/Stack");
        TrailingTileItem stack = folderTrailingItem(QStringLiteral("custom:S"), root + "/Stack", QStringLiteral("Stack"));
        stack.folderDisplayMode = FolderTileDisplayMode::folder;
        stack.folderContentViewMode = FolderTileContentViewMode::grid;
        setTrailing({ stack, TrailingTileItem::makeTrash() });
        runUntilIdle();
        for (const QString& id : shownIDs())
            if (id.contains(QStringLiteral("custom:S")))
                return id;
        return {};
    }

    TileContainerViewModel& container() const { return *window->containerModel(); }
    QStringList shownIDs() const { return shownTileIDs(container()); }
    // A shown tile's frame in window coordinates.
    Rect frameOf(const QString& id) const { return shownTileFrame(container(), id); }
    QPointF at(const QString& id, double alongFraction) const
    {
        const Rect frame = frameOf(id);
        return { frame.x() + frame.width() * alongFraction, frame.y() + frame.height() / 2 };
    }

    bool enter(const QList<QUrl>& urls, QPointF point)
    {
        mime.setUrls(urls);
        return sendDragEnter(*window, mime, point);
    }
    void move(QPointF point) { sendDragMove(*window, mime, point); }
    bool drop(QPointF point) { return sendDrop(*window, mime, point); }

    QString root;
    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<MainWindow> window;
    QMimeData mime;
};

} // namespace

// A folder dragged over the trailing section opens a gap there: the placeholder joins
// the shown tiles and the Trash moves along by its room. Dropped, it stays where the gap was.
TEST_F(DockDropTargetTest, AFolderOpensAGapAndStaysWhereDropped)
{
    const QStringList before = shownIDs();
    ASSERT_TRUE(before.contains(kTrailingDividerID));
    auto gap = [this] { return frameOf(kDropTrash).x() - frameOf(kTrailingDividerID).maxX(); };
    const double gapBefore = gap();

    ASSERT_TRUE(enter({ folder("Projects") }, at(kDropTrash, 0.25)));
    EXPECT_EQ(DockDragService::shared().destinationIndex().get(), 0);
    QStringList expected = before;
    expected.insert(before.indexOf(kDropTrash), kDropPreviewTileID);
    EXPECT_EQ(shownIDs(), expected);
    EXPECT_GE(gap(), gapBefore + 48) << "the Trash makes room for a whole tile";

    // The placeholder shows the folder's own icon, not the stack of what it holds.
    const std::optional<Tile> placeholder = DockTileFeed::shared().dropPlaceholder() ? std::optional(DockTileFeed::shared().dropPlaceholder()->tile) : std::nullopt;
    ASSERT_TRUE(placeholder && placeholder->content.folder());
    EXPECT_EQ(placeholder->content.folder()->url, url("Projects"));
    EXPECT_EQ(placeholder->content.folder()->displayMode, FolderTileDisplayMode::folder);
    // Held on its own placeholder, the folder springs nothing open: it is no tile yet.
    move(at(kDropPreviewTileID, 0.5));
    advance(1);
    runUntilIdle();
    EXPECT_EQ(TileDockEditing::shared().springLoadedTileID().get(), std::nullopt);

    EXPECT_TRUE(drop(at(kDropTrash, 0.25)));
    const QList<Tile>& trailing = TileStore::shared().trailingTiles();
    ASSERT_EQ(trailing.size(), 2);
    EXPECT_TRUE(trailing[0].id.contains(QStringLiteral("custom-folder:")));
    ASSERT_TRUE(trailing[0].content.folder());
    EXPECT_EQ(trailing[0].content.folder()->url, url("Projects"));
    EXPECT_EQ(trailing[0].content.folder()->displayMode, FolderTileDisplayMode::contents) << "the dropped folder shows its items, as a new folder tile does";
    EXPECT_FALSE(DockDragService::shared().kind().get().has_value());
    EXPECT_FALSE(shownIDs().contains(kDropPreviewTileID));
}

namespace {

// Every message Qt and QML print while it lives.
class PrintedMessages {
public:
    PrintedMessages()
    {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; });
    }
    ~PrintedMessages() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        static QStringList printed;
        return printed;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace

// A folder shown as the stack of its items that leaves the dock takes its pictures with
// it without a word: the views of the stack go with the tile's view, not after the stack.
TEST_F(DockDropTargetTest, AFolderTileThatGoesTakesItsStackWithoutAWord)
{
    QDir().mkpath(root + "/Stacked");
    for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt" })
        document(QStringLiteral("Stacked/") + QLatin1String(name));
    TrailingTileItem stacked = folderTrailingItem(QStringLiteral("custom:stacked"), root + "/Stacked", QStringLiteral("Stacked"));
    stacked.folderDisplayMode = FolderTileDisplayMode::contents;
    setTrailing({ stacked, TrailingTileItem::makeTrash() });
    runUntilIdle();
    QString id;
    for (const QString& shown : shownIDs())
        if (shown.contains(QStringLiteral("custom:stacked")))
            id = shown;
    ASSERT_FALSE(id.isEmpty());
    window->show();
    QPointer<QQuickItem> tile;
    QQuickItem* stack = nullptr;
    ASSERT_TRUE(processUntil([&] {
        tile = findItem(window->contentItem(), QStringLiteral("tile:") + id);
        stack = tile ? findItem(tile, QStringLiteral("stack")) : nullptr;
        return stack && stack->property("count").toInt() == 3;
    })) << "the stack shows the folder's first items";

    PrintedMessages printed;
    setTrailing({ TrailingTileItem::makeTrash() });
    processUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tile.isNull();
    });
    EXPECT_TRUE(tile.isNull()) << "the tile's view went";
    EXPECT_EQ(PrintedMessages::lines(), QStringList());
}

// An application of the desktop dragged in pins where the placeholder stood; over the
// trailing section it shows no placeholder and cannot be dropped.
TEST_F(DockDropTargetTest, AnApplicationPinsAtThePreviewedIndex)
{
    ASSERT_TRUE(enter({ url("N.app") }, at(kDropTrash, 0.5)));
    EXPECT_FALSE(DockDragService::shared().destinationIndex().get().has_value());
    EXPECT_FALSE(shownIDs().contains(kDropPreviewTileID));

    move(at(QStringLiteral("pinned:app:com.example.B"), 0.25));
    EXPECT_EQ(DockDragService::shared().destinationIndex().get(), 1);
    const QStringList shown = shownIDs();
    EXPECT_EQ(shown.indexOf(kDropPreviewTileID) + 1, shown.indexOf(QStringLiteral("pinned:app:com.example.B")));

    EXPECT_TRUE(drop(at(QStringLiteral("pinned:app:com.example.B"), 0.25)));
    EXPECT_EQ(pinnedItemIDs(), (QStringList { "app:com.example.A", "app:com.example.N", "app:com.example.B" }));
}

// An application dragged out of an application folder is pinned first and only then
// leaves its folder; a source folder of another application is left alone.
TEST_F(DockDropTargetTest, AnApplicationOutOfItsFolderIsPinnedFirst)
{
    setPinned({ appItem("com.example.A"), folderItem("custom:F", { "com.example.B", "com.example.N" }) });
    runUntilIdle();
    DockDragService& drags = DockDragService::shared();

    ASSERT_TRUE(enter({ url("N.app") }, at(QStringLiteral("pinned:app:com.example.A"), 0.25)));
    drags.setSourceFolderTileID(QStringLiteral("pinned:custom:F"));
    drags.setSourceFolderBundleIdentifier(QStringLiteral("com.example.N"));
    EXPECT_TRUE(drop(at(QStringLiteral("pinned:app:com.example.A"), 0.25)));
    // The folder of two keeps one application and becomes its item.
    EXPECT_EQ(pinnedItemIDs(), (QStringList { "app:com.example.N", "app:com.example.A", "app:com.example.B" }));
    EXPECT_FALSE(drags.sourceFolderTileID().get().has_value());
}

// Documents open with the application they are dropped on; dropped anywhere else, or
// on an application the desktop cannot find, they are refused and nothing changes.
TEST_F(DockDropTargetTest, DocumentsOpenWithTheApplicationUnderThem)
{
    const QUrl letter = document("letter.txt");
    ASSERT_TRUE(enter({ letter }, at(QStringLiteral("pinned:app:com.example.A"), 0.5)));
    EXPECT_EQ(DockDragService::shared().documentTargetTileID().get(), QStringLiteral("pinned:app:com.example.A"));
    EXPECT_FALSE(shownIDs().contains(kDropPreviewTileID));
    EXPECT_TRUE(drop(at(QStringLiteral("pinned:app:com.example.A"), 0.5)));
    EXPECT_EQ(desktop->openedDocuments(QStringLiteral("com.example.A")), QList<QUrl> { letter });

    const QStringList trailingBefore = trailingItemIDs();
    const QUrl note = document("note.txt");
    ASSERT_TRUE(enter({ note }, at(kDropTrash, 0.5)));
    EXPECT_FALSE(drop(at(kDropTrash, 0.5)));
    EXPECT_EQ(desktop->openedDocuments(QStringLiteral("com.example.A")), QList<QUrl> { letter });
    EXPECT_TRUE(desktop->openedDocuments(QStringLiteral("com.example.B")).isEmpty());
    EXPECT_EQ(trailingItemIDs(), trailingBefore);
}

// Plain text from another application is refused at once and publishes nothing.
TEST_F(DockDropTargetTest, ATextDragIsRefused)
{
    mime.setText(QStringLiteral("hello"));
    QDragEnterEvent event(at(kDropTrash, 0.5).toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &event);
    runUntilIdle();
    EXPECT_FALSE(event.isAccepted());
    EXPECT_FALSE(DockDragService::shared().cursorLocation().get().has_value());
}

// The drop destination follows the pointer from gap to gap: moving within one gap
// neither logs nor changes anything; crossing a midpoint does, once. The entry line
// names what was dragged in.
TEST_F(DockDropTargetTest, TheDestinationChangesOnlyAcrossMidpoints)
{
    LogCapture log;
    const QString b = QStringLiteral("pinned:app:com.example.B");
    ASSERT_TRUE(enter({ url("N.app") }, at(b, 0.1)));
    ASSERT_FALSE(log.diagnostics().isEmpty());
    EXPECT_EQ(log.diagnostics().front(), QStringLiteral("[Palvo] drag entered: kind=app(bundle=com.example.N, path=%1) urls=%1 pasteboardTypes=text/uri-list")
                                              .arg(url("N.app").toLocalFile()));
    EXPECT_EQ(log.messages(QStringLiteral("TileDrag")).size(), 1);

    std::vector<std::optional<int>> published;
    CancellableSet subscription;
    DockDragService::shared().destinationIndex().publisher().dropFirst().sink([&](const std::optional<int>& index) {
        published.push_back(index);
    }).storeIn(subscription);
    move(at(b, 0.15));
    move(at(b, 0.2));
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(log.messages(QStringLiteral("TileDrag")).size(), 1);

    move(at(b, 0.9));
    EXPECT_EQ(published, (std::vector<std::optional<int>> { 2 }));
    EXPECT_EQ(log.messages(QStringLiteral("TileDrag")).size(), 2);
}

// Documents held over a folder shown as a folder in grid view spring it open after the
// dwell; the tile views learn it through dock editing. Leaving the dock with the button
// up ends the drag; with the button held (on the way to the folder's popover) the folder
// stays open until the button comes up, wherever that is.
TEST_F(DockDropTargetTest, DocumentsDwellingOnAFolderSpringItOpen)
{
    const QString stackID = addSpringingFolder();
    ASSERT_FALSE(stackID.isEmpty()) << shownIDs().join(' ').toStdString();

    ASSERT_TRUE(enter({ document("letter.txt") }, at(stackID, 0.5)));
    advance(0.6);
    EXPECT_EQ(TileDockEditing::shared().springLoadedTileID().get(), std::nullopt);
    advance(0.1);
    runUntilIdle();
    EXPECT_EQ(TileDockEditing::shared().springLoadedTileID().get(), stackID);

    desktop->pointer().setPressedButtons(1);
    QDragLeaveEvent held;
    QCoreApplication::sendEvent(window.get(), &held);
    runUntilIdle();
    EXPECT_EQ(TileDockEditing::shared().springLoadedTileID().get(), stackID) << "the folder stays open for the drag";
    EXPECT_TRUE(DockDragService::shared().kind().get().has_value());
    EXPECT_EQ(DockDragService::shared().cursorLocation().get(), std::nullopt);
    advance(1);
    EXPECT_EQ(TileDockEditing::shared().springLoadedTileID().get(), stackID) << "while the button is held";
    desktop->pointer().setPressedButtons(0);
    advance(DockDragService::mouseReleasePollInterval);
    runUntilIdle();
    EXPECT_EQ(TileDockEditing::shared().springLoadedTileID().get(), std::nullopt);
    EXPECT_FALSE(DockDragService::shared().kind().get().has_value());

    ASSERT_TRUE(enter({ document("letter.txt") }, at(stackID, 0.5)));
    advance(0.7);
    runUntilIdle();
    ASSERT_EQ(TileDockEditing::shared().springLoadedTileID().get(), stackID);
    QDragLeaveEvent released;
    QCoreApplication::sendEvent(window.get(), &released);
    runUntilIdle();
    EXPECT_EQ(TileDockEditing::shared().springLoadedTileID().get(), std::nullopt);
    EXPECT_FALSE(DockDragService::shared().kind().get().has_value());
}

// A drag that leaves before its dwell ends springs nothing open, even with the button held.
TEST_F(DockDropTargetTest, ADragThatLeavesBeforeTheDwellSpringsNothing)
{
    const QString stackID = addSpringingFolder();
    ASSERT_FALSE(stackID.isEmpty());

    desktop->pointer().setPressedButtons(1);
    ASSERT_TRUE(enter({ document("letter.txt") }, at(stackID, 0.5)));
    advance(0.4);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window.get(), &leave);
    runUntilIdle();
    advance(1);
    runUntilIdle();
    EXPECT_EQ(TileDockEditing::shared().springLoadedTileID().get(), std::nullopt);
    desktop->pointer().setPressedButtons(0);
    advance(DockDragService::mouseReleasePollInterval);
    EXPECT_FALSE(DockDragService::shared().kind().get().has_value());
}
