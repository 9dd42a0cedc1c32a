/*
 * Loads real TileView items into a QQuickView over the simulated desktop and checks what they show
 * and what they ask of the desktop. The fixture tests follow one path: build the world, set the
 * preferences, let the tile store settle, then call load(), which writes a QML harness to disk and
 * hands it the store's tiles by id. After that they look items up by object name, or send pointer
 * input and read the desktop's request log. The last three tests need no desktop: they drive
 * TileTooltipWindow directly and judge its measurements, geometry and pixels.
 */
#include "tests/tiles/TileViewModelTestSupport.h"

#include "dock_model/DockBadgeService.h"
#include "dock_model/TileStore.h"
#include "platform/Platform.h"
#include "platform/PopupWindowMover.h"
#include "settings_store/PalvoPreferences.h"
#include "tiles/TileTooltipWindow.h"
#include "tiles/menus/ContextMenuPresenter.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// A stand-in for the dock's tile container: tiles laid out in a row at the frames a
// layout would give them, on a dark plate like the dock's chrome. The root's `tiles`
// holds each tile by id, as the container's rows hold them.
QString harness(const QList<std::pair<QString, QRectF>>& tiles, QSizeF size)
{
    // Each delegate is completed before it joins the string. An arg() call replaces every copy of
    // the lowest marker left, so one id fills both places that hold %1.
    QString delegates;
    for (const auto& [id, frame] : tiles)
        delegates += QStringLiteral(R"(
    TileView {
        tileId: "%1"; tile: root.tiles["%1"]; frame: Qt.rect(%2, %3, %4, %5); renderedSize: %6; zOrder: 0; scrolls: false
        scrollContent: container; containerItem: container; animationMilliseconds: 0; animates: false
    })")
                         .arg(id)
                         .arg(frame.x())
                         .arg(frame.y())
                         .arg(frame.width())
                         .arg(frame.height())
                         .arg(std::min(frame.width(), frame.height()));
    // The delegates go in with the last arg() call, so their text is not searched for markers
    // again by the calls that fill in width and height.
    return QStringLiteral(R"(
import QtQuick
import Palvo.Tiles
Rectangle {
    id: root
    required property var tiles
    width: %1; height: %2
    color: "#3a3d44"
    Item { id: container; anchors.fill: parent }
%3
})")
        .arg(size.width())
        .arg(size.height())
        .arg(delegates);
}

// Tests assign world before calling load(), because load() reads the shared tile store and the
// tiles draw from the services that the world starts.
class TileViewQml : public ::testing::Test {
protected:
    std::unique_ptr<TileWorld> world;
    // Declared after world and so destroyed before it: the QML items go while the desktop pointer
    // is still held.
    std::unique_ptr<QQuickView> view;

    QQuickItem* load(const QList<std::pair<QString, QRectF>>& tiles, QSizeF size)
    {
        // The name is fixed, so another load in the same folder overwrites the harness; opening
        // with WriteOnly also truncates the old text.
        const QString path = test::temporaryFolder() + "/Harness.qml";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(harness(tiles, size).toUtf8());
        file.close();
        // The tiles of the tile store, the list the dock shows without a theme.
        QVariantMap shown;
        for (const auto& [id, frame] : tiles) {
            const QList<Tile>& storeTiles = TileStore::shared().tiles().get();
            auto found = std::find_if(storeTiles.cbegin(), storeTiles.cend(), [&id](const Tile& tile) { return tile.id == id; });
            // EXPECT is used since a fatal ASSERT cannot return from a function with a result. A
            // missing id is reported and left out of the map, and loading goes on.
            EXPECT_NE(found, storeTiles.cend()) << id.toStdString();
            if (found != storeTiles.cend())
                shown.insert(id, QVariant::fromValue(*found));
        }
        view = std::make_unique<QQuickView>();
        // The root declares tiles as a required property, so the value must be set before
        // setSource() creates the root; setting it afterwards would make the load fail.
        view->setInitialProperties({ { "tiles", shown } });
        view->setSource(QUrl::fromLocalFile(path));
        for (const QQmlError& error : view->errors())
            ADD_FAILURE() << error.toString().toStdString();
        view->show();
        // Two kinds of work have to finish before the items can be read: the application's own
        // queue first, then the Qt events that showing the window posted.
        runUntilIdle();
        QCoreApplication::processEvents();
        return view->rootObject();
    }

    // Tiles are found by the object name "tile:" plus their id, and parts by name inside that
    // tile, so equal part names in two tiles do not clash. Null means that the tile or the part
    // does not exist at the moment.
    QQuickItem* find(const QString& tileID, const char* name = nullptr)
    {
        auto* tile = view->rootObject()->findChild<QQuickItem*>("tile:" + tileID);
        if (!tile || !name)
            return tile;
        return tile->findChild<QQuickItem*>(name);
    }

    // Writes the window's picture when PALVO_TILE_SNAPSHOTS names a folder (to look at).
    QImage grab(const QString& name)
    {
        runUntilIdle();
        QCoreApplication::processEvents();
        QImage image = view->grabWindow();
        if (const QByteArray folder = qgetenv("PALVO_TILE_SNAPSHOTS"); !folder.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            // Enlarged four times with no smoothing, so single pixels stay sharp in the saved
            // picture; the returned image keeps its own size.
            image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
        }
        return image;
    }
};

} // namespace

TEST_F(TileViewQml, ATileShowsItsBadgeAndRunningIndicator)
{
    world = std::make_unique<TileWorld>(SimDesktopBuilder(officeDesktop()).app("com.example.chat", "Chat").badge("12"));
    PalvoPreferences::shared().pinnedItems.set({ PinnedTileItem::makeApp("com.example.chat"), PinnedTileItem::makeApp("com.example.mail") });
    // Badges are read on request here, so the refresh must come after the world exists and before
    // the text is compared.
    DockBadgeService::shared().refreshBadges();
    runUntilIdle();

    load({ { "pinned:app:com.example.chat", { 8, 0, 48, 64 } }, { "pinned:app:com.example.mail", { 56, 0, 48, 64 } } }, { 112, 64 });
    QQuickItem* chatIndicator = find("pinned:app:com.example.chat", "runningIndicator");
    ASSERT_TRUE(chatIndicator);
    EXPECT_TRUE(chatIndicator->isVisible());
    // The 4-point dot is centred in the 48-point tile, (48 - 4) / 2 = 22, and ends at 58, which is
    // 6 above the bottom edge of 64.
    EXPECT_EQ(QRectF(chatIndicator->position(), chatIndicator->size()), QRectF(22, 54, 4, 4));
    EXPECT_FALSE(find("pinned:app:com.example.mail", "runningIndicator")->isVisible()) << "Mail is not running";

    QQuickItem* badgeText = find("pinned:app:com.example.chat", "badgeText");
    ASSERT_TRUE(badgeText);
    EXPECT_TRUE(badgeText->isVisible());
    EXPECT_EQ(badgeText->property("text").toString(), "12");
    QQuickItem* capsule = find("pinned:app:com.example.chat", "badgeCapsule");
    // The capsule's top-trailing corner: 0.05 b past the icon's edge, 0.3 b below the
    // icon's top (which lies below the tile padding of 8).
    EXPECT_NEAR(capsule->x() + capsule->width(), 48 + 0.05 * 13.68, 0.01);
    // With b at 13.68, the capsule's right edge is expected at 48.684 and its top at 12.104.
    EXPECT_NEAR(capsule->y(), 8 + 0.3 * 13.68, 0.01);
    // Either outcome passes: the badge item was not made at all, or it exists and is hidden.
    const QQuickItem* mailBadge = find("pinned:app:com.example.mail", "badgeText");
    EXPECT_TRUE(!mailBadge || !mailBadge->isVisible()) << "Mail has no badge";

    QQuickItem* icon = find("pinned:app:com.example.chat", "icon");
    ASSERT_TRUE(icon);
    // Status 1 is Image.Ready in Qt Quick; an image that failed to load would report 3.
    EXPECT_EQ(icon->property("status").toInt(), 1) << "the icon loaded from the tile images";

    // Launching Mail brings its indicator.
    world->desktop->launch("com.example.mail");
    runUntilIdle();
    EXPECT_TRUE(find("pinned:app:com.example.mail", "runningIndicator")->isVisible());
    grab("badge-and-indicator");
}

// A theme's backgrounds, its image indicator and a badge are made while they show, and
// only then: each tile would otherwise hold them for as long as the dock runs.
TEST_F(TileViewQml, ThemedPartsAndTheBadgeAreMadeWhileTheyShow)
{
    world = std::make_unique<TileWorld>();
    const QString picture = test::temporaryFolder() + "/part.png";
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    PalvoPreferences& prefs = PalvoPreferences::shared();
    prefs.pinnedItems.set({ PinnedTileItem::makeApp("com.example.editor"), PinnedTileItem::makeApp("com.example.viewer") });
    prefs.tileActiveBackgroundImagePath.set(picture);
    prefs.activeIndicatorShape.set(DockTileIndicatorShape::image);
    prefs.activeIndicatorImagePath.set(picture);
    runUntilIdle();
    load({ { "pinned:app:com.example.editor", { 8, 0, 48, 64 } }, { "pinned:app:com.example.viewer", { 56, 0, 48, 64 } } }, { 112, 64 });
    const QString editor = "pinned:app:com.example.editor", viewer = "pinned:app:com.example.viewer";
    // Finds the loader by name and returns the item it has created. Null covers both a loader that
    // is absent and one that currently holds nothing, which is how the checks below tell a part
    // that is not made from one that is merely hidden.
    auto made = [this](const QString& tile, const char* part) {
        QQuickItem* loader = find(tile, part);
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    };

    // The frontmost application's tile: its background fills the tile; both running
    // tiles show the indicator's picture at its box.
    QQuickItem* background = made(editor, "activeBackground");
    ASSERT_TRUE(background);
    EXPECT_TRUE(background->isVisible());
    EXPECT_EQ(background->size(), QSizeF(48, 64));
    // The loaders depend on each tile's own state: the same preference gives the editor a
    // background and leaves the viewer without one.
    EXPECT_FALSE(made(viewer, "activeBackground")) << "not the frontmost application";
    for (const QString& tile : { editor, viewer }) {
        QQuickItem* indicator = made(tile, "runningIndicatorImage");
        ASSERT_TRUE(indicator) << tile.toStdString();
        EXPECT_EQ(indicator->property("status").toInt(), 1) << "the picture loaded";
        EXPECT_FALSE(indicator->size().isEmpty());
        // The picture has to fill its loader, so the 8-pixel source image does not decide the
        // indicator's size.
        EXPECT_EQ(indicator->size(), find(tile, "runningIndicatorImage")->size());
    }
    EXPECT_FALSE(find(editor, "badgeText")) << "no badge yet";
    EXPECT_FALSE(made(editor, "hoverBackground"));

    // Another application comes forward; the editor's badge arrives, then goes.
    world->desktop->activate(*world->desktop->pidOf("com.example.viewer"));
    // The activation and the badge change are made together and checked after one settling, so the
    // background must move to the viewer while the editor gains its badge.
    world->desktop->setBadge("com.example.editor", "5");
    DockBadgeService::shared().refreshBadges();
    runUntilIdle();
    EXPECT_FALSE(made(editor, "activeBackground"));
    EXPECT_TRUE(made(viewer, "activeBackground"));
    QQuickItem* badgeText = find(editor, "badgeText");
    ASSERT_TRUE(badgeText);
    EXPECT_TRUE(badgeText->isVisible());
    EXPECT_EQ(badgeText->property("text").toString(), "5");
    EXPECT_GT(find(editor, "badgeCapsule")->width(), 0) << "the capsule takes the text's width";
    grab("themed-parts");

    world->desktop->setBadge("com.example.editor", "");
    DockBadgeService::shared().refreshBadges();
    runUntilIdle();
    // Qt objects released with deleteLater() live on until their DeferredDelete event is
    // delivered. Without this line, find() could still return the old badge item.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(find(editor, "badgeText")) << "a badge that went is not kept";
}

TEST_F(TileViewQml, HoverShowsTheTooltipInItsOwnWindowAndAClickActivates)
{
    world = std::make_unique<TileWorld>();
    PalvoPreferences::shared().pinnedItems.set({ PinnedTileItem::makeApp("com.example.viewer") });
    runUntilIdle();
    load({ { "pinned:app:com.example.viewer", { 8, 0, 48, 64 } } }, { 64, 64 });

    // The tile covers x from 8 to 56, so the point (30, 30) lies well inside it.
    QTest::mouseMove(view.get(), QPoint(30, 30));
    runUntilIdle();
    QCoreApplication::processEvents();
    // Looks among the root's children first and then through all the application's windows, since
    // a window need not be a QObject child of the QML root.
    auto* tooltip = qobject_cast<QWindow*>(view->rootObject()->findChild<QObject*>("tileTooltip"));
    if (!tooltip) {
        for (QWindow* window : QGuiApplication::allWindows())
            if (window->objectName() == "tileTooltip")
                tooltip = window;
    }
    ASSERT_TRUE(tooltip) << "the tooltip window exists while hovering";
    EXPECT_TRUE(tooltip->isVisible());
    EXPECT_NE(tooltip, view.get()) << "outside the dock window";

    // Clears the log after the hover, so the comparison below holds only what the click asked for.
    world->desktop->clearRequests();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    runUntilIdle();
    // The order counts: the application is unhidden first and activated second.
    EXPECT_EQ(world->desktop->requests(), QStringList({ "unhide com.example.viewer", "activate com.example.viewer options=1" }));
}

// Covers an application with and without a badge, one that is not running, a folder of three
// applications, a spacer and the launchpad, along with whatever tiles the store adds itself. It
// checks that each tile's item exists and that the window yields a picture; the look of the faces
// is not compared.
TEST_F(TileViewQml, EveryFaceDraws)
{
    world = std::make_unique<TileWorld>(SimDesktopBuilder(officeDesktop()).app("com.example.chat", "Chat").badge("3"));
    PalvoPreferences& prefs = PalvoPreferences::shared();
    PinnedTileItem work;
    work.id = "work";
    work.kind = PinnedTileItemKind::appFolder;
    work.folderBundleIdentifiers = QStringList { "com.example.editor", "com.example.viewer", "com.example.chat" };
    work.folderDisplayName = "Work";
    prefs.pinnedItems.set({ PinnedTileItem::makeApp("com.example.editor"), PinnedTileItem::makeApp("com.example.chat"),
        PinnedTileItem::makeApp("com.example.mail"), work, PinnedTileItem::makeCustom(PinnedTileItemKind::spacer),
        PinnedTileItem::makeCustom(PinnedTileItemKind::launchpad) });
    DockBadgeService::shared().refreshBadges();
    runUntilIdle();

    QList<std::pair<QString, QRectF>> row;
    double x = 8;
    QStringList ids;
    // The row comes from the store and not from the pinned list, so added tiles such as dividers
    // are laid out too. Dividers take 24 points and other tiles 48: two applications and a divider
    // would start at 8, 56 and 104 and end at 128.
    for (const Tile& tile : TileStore::shared().tiles().get()) {
        const bool divider = tile.content.is(TileContent::Case::divider);
        const double width = divider ? 24 : 48;
        row.append({ tile.id, QRectF(x, 0, width, 64) });
        ids.append(tile.id);
        x += width;
    }
    // The extra 8 on the right matches the margin that x started with.
    load(row, { x + 8, 64 });
    for (const QString& id : ids)
        EXPECT_TRUE(find(id)) << id.toStdString();
    const QImage image = grab("every-face");
    EXPECT_FALSE(image.isNull());
}

TEST_F(TileViewQml, PressedHiddenAndCircularFaces)
{
    world = std::make_unique<TileWorld>();
    PalvoPreferences& prefs = PalvoPreferences::shared();
    prefs.pinnedItems.set({ PinnedTileItem::makeApp("com.example.editor"), PinnedTileItem::makeApp("com.example.viewer") });
    prefs.tileClipShape.set(DockClipShape::circle);
    prefs.activeIndicatorShape.set(DockTileIndicatorShape::pill);
    prefs.tileHoverBackgroundColor.set(DockColor { 1, 1, 1 });
    prefs.tileHoverBackgroundOpacity.set(0.25);
    prefs.tileHoverBackgroundCornerRadius.set(10);
    prefs.iconShadowColor.set(DockColor { 0, 0, 0 });
    prefs.iconShadowRadius.set(3);
    // Hidden before the tiles are loaded, so the viewer's icon should be dimmed from its first
    // settled state.
    world->desktop->hide(*world->desktop->pidOf("com.example.viewer"));
    runUntilIdle();
    load({ { "pinned:app:com.example.editor", { 8, 0, 48, 64 } }, { "pinned:app:com.example.viewer", { 56, 0, 48, 64 } } }, { 112, 64 });

    EXPECT_TRUE(find("pinned:app:com.example.editor", "glass")->isVisible());
    const QQuickItem* shadow = find("pinned:app:com.example.editor", "iconShadow");
    const QQuickItem* icon = find("pinned:app:com.example.editor", "icon");
    EXPECT_TRUE(shadow->isVisible());
    // Starting left of the icon and being wider than it shows that the shadow reaches out from
    // behind the icon and is not just shifted.
    EXPECT_LT(shadow->x(), icon->x());
    EXPECT_GT(shadow->width(), icon->width()) << "the shadow spreads around the icon";
    EXPECT_NEAR(find("pinned:app:com.example.viewer", "icon")->opacity(), 0.5, 1e-9) << "a hidden application is dimmed";

    // The pointer is moved before the press, because the hover background is checked while the
    // button is down.
    QTest::mouseMove(view.get(), QPoint(30, 30));
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    runUntilIdle();
    QQuickItem* pressed = find("pinned:app:com.example.editor", "pressedIcon");
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(find("pinned:app:com.example.editor", "hoverBackground")->isVisible());
    // The darkened icon is loaded and eases in (over 0.12 s, not waited for here).
    EXPECT_TRUE(pressed->property("source").toUrl().toString().contains("dark=1"));
    grab("pressed-hidden-circle");
    // Ends the press, so the test does not finish with a button held down.
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    runUntilIdle();
}

TEST_F(TileViewQml, SecondaryAndControlClicksOpenTheTilesMenuAndAPlainClickActivates)
{
    world = std::make_unique<TileWorld>();
    PalvoPreferences::shared().pinnedItems.set({ PinnedTileItem::makeApp("com.example.viewer") });
    runUntilIdle();
    load({ { "pinned:app:com.example.viewer", { 8, 0, 48, 64 } } }, { 64, 64 });
    ContextMenuPresenter& presenter = ContextMenuPresenter::shared();

    // One row per kind of click: the input, whether a menu must be open afterwards, and the exact
    // requests the desktop must have received. An empty list means that opening the menu may ask
    // nothing of the desktop.
    struct Case {
        const char* what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool opensMenu;
        QStringList requests;
    };
    const QList<Case> cases {
        { "a secondary click", Qt::RightButton, Qt::NoModifier, true, {} },
        { "a control click", Qt::LeftButton, Qt::ControlModifier, true, {} },
        { "a plain click", Qt::LeftButton, Qt::NoModifier, false, { "unhide com.example.viewer", "activate com.example.viewer options=1" } },
    };
    for (const Case& c : cases) {
        // Rows share one window and one log, so the log is emptied before each click.
        world->desktop->clearRequests();
        QTest::mouseClick(view.get(), c.button, c.modifiers, QPoint(30, 30));
        runUntilIdle();
        EXPECT_EQ(presenter.openMenu() != nullptr, c.opensMenu) << c.what;
        if (QMenu* menu = presenter.openMenu()) {
            EXPECT_EQ(menu->actions().value(0)->text(), "Photo") << c.what << ": the viewer's menu starts with its window";
        }
        EXPECT_EQ(world->desktop->requests(), c.requests) << c.what;
        // Closes the menu before the next row; otherwise the plain click would find a menu still
        // open, and its check for no menu would fail.
        presenter.dismiss();
        QCoreApplication::processEvents();
    }
}

TEST_F(TileViewQml, OneTooltipWindowFollowsTheHoveredTileAndHidesWhenThePointerLeaves)
{
    world = std::make_unique<TileWorld>();
    const QStringList apps { "com.example.editor", "com.example.mail", "com.example.viewer" };
    std::vector<PinnedTileItem> pinned;
    QList<std::pair<QString, QRectF>> row;
    for (int i = 0; i < apps.size(); ++i) {
        pinned.push_back(PinnedTileItem::makeApp(apps[i]));
        row.append({ "pinned:app:" + apps[i], QRectF(8 + 48 * i, 0, 48, 64) });
    }
    PalvoPreferences::shared().pinnedItems.set(pinned);
    runUntilIdle();
    load(row, { 220, 64 });

    // Searches the whole application by object name, so a second tooltip window made by mistake
    // would show up in the count.
    auto tooltipWindows = [] {
        QList<QWindow*> found;
        for (QWindow* window : QGuiApplication::allWindows())
            if (window->objectName() == "tileTooltip")
                found.append(window);
        return found;
    };
    auto model = [&](int i) { return find(row[i].first)->property("viewModel").value<TileViewModel*>(); };
    const QPointF unmoved(qQNaN(), qQNaN());
    // The tiles' hover handlers hand the hover to their view models; the pointer crosses
    // the row from tile to tile, leaving one as it enters the next.
    int hovered = -1;
    // Leaves the old tile before entering the new one, then settles both queues. Passing -1 only
    // leaves, as when the pointer moves onto the bare plate.
    auto hover = [&](int i) {
        if (hovered >= 0)
            model(hovered)->handleHover(false, unmoved);
        if (i >= 0)
            model(i)->handleHover(true, unmoved);
        hovered = i;
        runUntilIdle();
        QCoreApplication::processEvents();
    };
    QStringList titles;
    // Across the row and back: every hover retargets the same window, which stays shown
    // from tile to tile (never unmapped and mapped again).
    int shownOrHidden = 0;
    // The connection's context object. It is declared after the counter, so it is destroyed first
    // and the connection ends before the captured counter goes away.
    QObject counting;
    for (int i : { 0, 1, 2, 1, 0 }) {
        hover(i);
        const QList<QWindow*> windows = tooltipWindows();
        ASSERT_EQ(windows.size(), 1) << "hover " << i;
        EXPECT_TRUE(windows[0]->isVisible()) << "hover " << i;
        // Connected once, in the first pass, after the window is already visible. Its first
        // showing is therefore not counted, and a change during the next four hovers is.
        if (titles.isEmpty())
            QObject::connect(windows[0], &QWindow::visibleChanged, &counting, [&] { ++shownOrHidden; });
        TileViewModel* hoveredModel = model(i);
        ASSERT_TRUE(hoveredModel);
        EXPECT_EQ(windows[0]->property("text").toString(), hoveredModel->tooltip()->title());
        const TileTooltipPopoverPresenter* presenter = hoveredModel->tooltip();
        EXPECT_FALSE(presenter->contentSize().isEmpty());
        // The window's geometry must equal the presenter's position and content size after both
        // are rounded to whole pixels.
        EXPECT_EQ(windows[0]->geometry(), QRect(presenter->windowPosition().toPoint(), presenter->contentSize().toSize()))
            << "beside the tile, the size of its text with the padding";
        titles.append(hoveredModel->tooltip()->title());
    }
    EXPECT_NE(titles[0], titles[1]);
    EXPECT_NE(titles[1], titles[2]);
    // Checked before the pointer leaves the row, since hiding the window then changes its
    // visibility and would add to the count.
    EXPECT_EQ(shownOrHidden, 0) << "crossing from tile to tile keeps the window shown";

    // Off the tiles, onto the bare plate: the tooltip hides and its window stays for reuse.
    hover(-1);
    const QList<QWindow*> windows = tooltipWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_FALSE(windows[0]->isVisible()) << "the tooltip hides when the pointer leaves the tiles";
}

// Works on the picture the window paints for itself, without showing it, so no screen is involved.
TEST(TileTooltipWindow, MeasuresEachLineAndPaintsThePlateWithItsTitle)
{
    TileTooltipWindow window;
    const QSizeF one = window.measure("Calendar");
    const QSizeF two = window.measure("Mail\nCalendar");
    EXPECT_GT(one.width(), window.measure("Mail").width());
    EXPECT_DOUBLE_EQ(two.width(), one.width()) << "as wide as its longer line";
    // The bound is 1.5 and not 2 because padding around the text need not double with a second
    // line.
    EXPECT_GT(two.height(), 1.5 * one.height()) << "each line below the last";

    // Adds a column at its first light, nearly opaque pixel and then moves on. Columns are visited
    // from left to right, so the list has no duplicates and its ends are the edges of the text.
    auto litColumns = [](const QImage& picture) {
        // The columns holding light text pixels in the plate's middle row band.
        QList<int> columns;
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 6; y < 18; ++y)
                if (qGray(picture.pixel(x, y)) > 160 && qAlpha(picture.pixel(x, y)) > 200) {
                    columns.append(x);
                    break;
                }
        return columns;
    };
    window.present("Mail", QRect(0, 0, 80, 24));
    const QImage picture = window.picture().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "a rounded corner";
    // A point near the left edge at half height, clear of the rounded corner and of the centred
    // title, so it samples the bare plate.
    const QRgb plate = picture.pixel(3, 12);
    EXPECT_GT(qAlpha(plate), 220);
    EXPECT_LT(qGray(plate), 80) << "a dark plate";
    const QList<int> text = litColumns(picture);
    ASSERT_FALSE(text.isEmpty()) << "the title is drawn";
    // The plate is 80 wide, so the middle of the text should be at 40. Three pixels of slack allow
    // for uneven space beside the glyphs.
    EXPECT_NEAR((text.front() + text.back()) / 2.0, 40, 3) << "centred";

    window.present(QString(), QRect(0, 0, 80, 24));
    // Presenting a null title must repaint the plate, with no light column left over from "Mail".
    EXPECT_TRUE(litColumns(window.picture().convertToFormat(QImage::Format_ARGB32)).isEmpty());
}

TEST(TileTooltipWindow, MovesThroughThePlatformAtTheSameSizeAndThroughQtOtherwise)
{
    // Records a position only when it accepts the move, and does not move the window itself. That
    // lets the test tell a move handed to the platform from one made by Qt.
    struct RecordingMover final : PopupWindowMover {
        bool accepts = true;
        QList<QPoint> moves;
        bool move(QWindow&, const QPoint& position) override
        {
            if (accepts)
                moves.append(position);
            return accepts;
        }
    };
    auto mover = std::make_shared<RecordingMover>();
    Platform::install<PopupWindowMover>(mover);
    // Runs however the test ends, so later tests do not find this mover still installed.
    const auto uninstall = qScopeGuard([] { Platform::install<PopupWindowMover>(nullptr); });

    TileTooltipWindow window;
    window.present("Mail", QRect(20, 20, 60, 24));
    EXPECT_TRUE(mover->moves.isEmpty()) << "a window not made yet is placed through Qt";
    window.show();
    window.present("Mail", QRect(40, 20, 60, 24));
    EXPECT_EQ(mover->moves, QList<QPoint> { QPoint(40, 20) });
    // The mover took the move to x = 40 but only wrote it down, so Qt still reports 20. A value of
    // 40 would mean that Qt had been asked as well.
    EXPECT_EQ(window.geometry(), QRect(20, 20, 60, 24)) << "Qt's move is not asked for";
    // The width goes from 60 to 90, so this is more than a move: the count stays at 1 and Qt's
    // geometry changes.
    window.present("Calendar", QRect(60, 20, 90, 24));
    EXPECT_EQ(mover->moves.size(), 1) << "a new size goes through Qt";
    EXPECT_EQ(window.geometry(), QRect(60, 20, 90, 24));
    mover->accepts = false;
    // The size is unchanged, so the platform is the first choice here; its refusal must lead to a
    // move through Qt and not to a lost one.
    window.present("Calendar", QRect(80, 20, 90, 24));
    EXPECT_EQ(window.geometry(), QRect(80, 20, 90, 24)) << "where the platform declines, Qt moves it";
}

// Reads pixels back from the screen, because the window's own picture could be right while what is
// shown is still the previous title.
TEST(TileTooltipWindow, ShowsEachTitleAtItsSizeWhetherTheWindowGrowsOrShrinks)
{
    TileTooltipWindow window;
    // The first and last columns of the title's light pixels, in what the window shows.
    auto shownText = [&window]() -> std::pair<int, int> {
        // The capture is cropped to the window's current size, so pixels left from a larger size
        // are not taken as text.
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage().copy(QRect(QPoint(0, 0), window.size())).convertToFormat(QImage::Format_RGB32);
        // Both stay at -1 when no light pixel is found, which callers must treat as no title shown
        // yet.
        int first = -1;
        int last = -1;
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 6; y < std::min(18, shown.height()); ++y)
                if (qGray(shown.pixel(x, y)) > 160) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return { first, last };
    };
    // Polls, since a repaint reaches the screen some time after present() returns. The check on
    // first rejects a frame without text before the middle is compared.
    auto centredAt = [&](double centre) {
        return QTest::qWaitFor([&] {
            const auto [first, last] = shownText();
            return first >= 0 && std::abs((first + last) / 2.0 - centre) <= 3;
        });
    };
    window.present("Calendar", QRect(20, 20, 100, 24));
    window.show();
    // The expected centre is half the width: 50 for 100 here, then 25 for 50 and 80 for 160.
    ASSERT_TRUE(centredAt(50));
    // Shrinking exposes nothing new: the window repaints for the new title all the same.
    window.present("Mail", QRect(20, 20, 50, 24));
    EXPECT_TRUE(centredAt(25));
    window.present("Reminders", QRect(20, 20, 160, 24));
    ASSERT_TRUE(centredAt(80));
    // Keeps the edges of "Reminders" as the baseline for the next title, which has the same centre
    // and so cannot be told apart by centredAt.
    const auto [first, last] = shownText();
    // A new title at the same size.
    window.present("Mail", QRect(20, 20, 160, 24));
    // The shorter title must draw in by more than 10 pixels at each end. If "Reminders" ran from
    // 50 to 110, "Mail" would have to start after 60 and end before 100. A blank frame gives -1
    // for the start and fails, so the wait goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto [mailFirst, mailLast] = shownText();
        return mailFirst > first + 10 && mailLast < last - 10;
    }));
}
