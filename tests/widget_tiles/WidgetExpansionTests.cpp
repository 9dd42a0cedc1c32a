/*
 * Tests where and how large a widget's expansion opens, then how the controller runs its window.
 * The geometry part is pure: tables of tiles, sizes and edges go in, and layouts and origins come
 * out. The controller part installs a controller whose factory hands it a recording surface;
 * presents, leaves and hovers are sent by tile identifier, and the log, the shared active tile and
 * the count of dock holds are read back. Dismissal has two timed stages, a grace period and a
 * slide-out, and several tests step between them.
 */
#include "platform/sim/SimDesktopBuilder.h"
#include "settings_store/PalvoPreferences.h"
#include "tests/support/TestWorld.h"
#include "tiles/TileNeighbours.h"
#include "widget_tiles/WidgetExpansionGeometry.h"
#include "widget_tiles/WidgetExpansionWindowController.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The widget's own identifier defaults to "w" and differs from the tile identifier given to the
// controller, which is the one that dismissals and hovers must match.
WidgetTile widget(WidgetKind kind, QString id = QStringLiteral("w"))
{
    return WidgetTile { std::move(id), QStringLiteral("Widget"), std::move(kind), QStringLiteral("verinalt.Palvo"), TileSpan::one };
}

TEST(WidgetExpansionGeometry, TileUnitAndSizes)
{
    struct Case {
        WidgetKind kind;
        TileSpan span;
        Size source;
        Size window;
        Size content;
        TileSpan expandedSpan;
    };
    // The sizes fit a unit that is the smaller of the width per tile and the height, but at least
    // 80. Reminders: min(200 / 2, 100) = 100, three units make 300. Batteries: min(400 / 2, 90) =
    // 90 gives 270. A 60 point calendar tile is raised to 80 and gives 240. The window is 16
    // points larger than its content both ways.
    const Case cases[] = {
        { WidgetKind::calendar(), TileSpan::one, { 60, 60 }, { 256, 256 }, { 240, 240 }, TileSpan::three },
        { WidgetKind::nowPlaying(), TileSpan::one, { 60, 60 }, { 416, 176 }, { 400, 160 }, TileSpan::four },
        { WidgetKind::reminders(), TileSpan::two, { 200, 100 }, { 316, 316 }, { 300, 300 }, TileSpan::three },
        // A height smaller than the width per tile decides.
        { WidgetKind::batteries(), TileSpan::two, { 400, 90 }, { 286, 286 }, { 270, 270 }, TileSpan::three },
        // An unloaded plug-in expands to 3 x 3.
        { WidgetKind::external(QStringLiteral("com.example.plug")), TileSpan::one, { 10, 10 }, { 256, 256 }, { 240, 240 }, TileSpan::three },
    };
    for (const Case& c : cases) {
        const widget_expansion::Layout layout = widget_expansion::layout(c.kind, c.span, c.source);
        EXPECT_EQ(layout.windowSize, c.window) << c.kind.id().toStdString();
        EXPECT_EQ(layout.contentSize, c.content) << c.kind.id().toStdString();
        EXPECT_EQ(layout.span, c.expandedSpan) << c.kind.id().toStdString();
    }
    // A width that is not a number must not spread into the layout; the unit falls back to 80.
    EXPECT_EQ(widget_expansion::tileUnit(TileSpan::one, { std::nan(""), 50 }), 80);
}

TEST(WidgetExpansionGeometry, PlacementBesideTheTileOnEveryEdge)
{
    const Rect screen(0, 0, 1000, 800);
    struct Case {
        const char* name;
        // Names the side of the tile on which the window should open, with y growing upwards: maxY
        // is above, as for a dock at the bottom.
        RectEdge edge;
        Rect tile;
        Size size;
        std::optional<Rect> visible;
        Point origin;
    };
    // Centred above a 60 point tile at 400, a 256 wide window starts at 400 + 30 - 128 = 302. Near
    // the right edge 852 is cut to 1000 - 256 = 744. With the tile's top at 660 the window would
    // end at 916, past 800, so it goes below at 600 - 256 = 344. Without a screen the edge is
    // disregarded and nothing is clamped, hence -148.
    const Case cases[] = {
        { "above, centred", RectEdge::maxY, Rect(400, 0, 60, 60), { 256, 256 }, screen, { 302, 60 } },
        { "above, kept inside the left edge", RectEdge::maxY, Rect(10, 0, 60, 60), { 256, 256 }, screen, { 0, 60 } },
        { "above, kept inside the right edge", RectEdge::maxY, Rect(960, 0, 40, 60), { 256, 256 }, screen, { 744, 60 } },
        { "no room above: below the tile", RectEdge::maxY, Rect(400, 600, 60, 60), { 256, 256 }, screen, { 302, 344 } },
        { "no room above or below: the visible bottom", RectEdge::maxY, Rect(400, 600, 60, 60), { 256, 700 }, screen, { 302, 0 } },
        { "right of the tile", RectEdge::maxX, Rect(0, 400, 60, 60), { 256, 256 }, screen, { 60, 302 } },
        { "no room right: left, inside the screen", RectEdge::maxX, Rect(900, 400, 60, 60), { 256, 256 }, screen, { 644, 302 } },
        { "right, kept above the bottom", RectEdge::maxX, Rect(0, 10, 60, 60), { 256, 256 }, screen, { 60, 0 } },
        { "left of the tile", RectEdge::minX, Rect(940, 400, 60, 60), { 256, 256 }, screen, { 684, 302 } },
        // With no room on the left the window opens on the right, and never past the
        // screen's right edge.
        { "no room left: right of the tile", RectEdge::minX, Rect(100, 400, 60, 60), { 256, 256 }, screen, { 160, 302 } },
        { "no room left or right: inside the screen", RectEdge::minX, Rect(100, 400, 860, 60), { 256, 256 }, screen, { 744, 302 } },
        { "below a dock at the top", RectEdge::minY, Rect(400, 740, 60, 60), { 256, 256 }, screen, { 302, 484 } },
        { "no screen: above, unclamped", RectEdge::maxX, Rect(-50, 0, 60, 60), { 256, 256 }, std::nullopt, { -148, 60 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(widget_expansion::origin(c.size, c.tile, c.visible, c.edge), c.origin) << c.name;
}

TEST(WidgetExpansionGeometry, SlidesAwayFromTheDock)
{
    // The offset is where the slide starts relative to the final place: a window above the tile
    // starts 12 points lower and moves up, away from the dock.
    EXPECT_EQ(widget_expansion::slideOffset(RectEdge::maxY), (Point { 0, -12 }));
    EXPECT_EQ(widget_expansion::slideOffset(RectEdge::maxX), (Point { -12, 0 }));
    EXPECT_EQ(widget_expansion::slideOffset(RectEdge::minX), (Point { 12, 0 }));
    EXPECT_EQ(widget_expansion::slideOffset(RectEdge::minY), (Point { 0, 12 }));
}

// Records what the controller asks of its window.
class RecordingSurface final : public WidgetExpansionSurface {
public:
    // Kept outside the surface, which the controller owns, so that the record can be read without
    // reaching into the controller.
    struct Log {
        QList<Content> presents;
        QList<Rect> starts;
        QList<Rect> finals;
        int slideOuts = 0;
        int closes = 0;
        bool visible = false;
        Rect frame;
    };
    explicit RecordingSurface(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void present(const Content& content, const Rect& start, const Rect& final) override
    {
        log_->presents.append(content);
        log_->starts.append(start);
        log_->finals.append(final);
        log_->visible = true;
        log_->frame = final;
    }
    // Counts the request but stays visible, as a window does while it slides; close is what hides
    // it.
    void slideOut(const Rect&) override { ++log_->slideOuts; }
    void close() override
    {
        ++log_->closes;
        log_->visible = false;
    }
    bool isVisible() const override { return log_->visible; }
    Rect frame() const override { return log_->frame; }

private:
    std::shared_ptr<Log> log_;
};

// Installs a new controller for each test over a simulated desktop, with the dock at the bottom so
// that expansions open above their tiles.
class WidgetExpansionController : public ::testing::Test {
protected:
    std::shared_ptr<RecordingSurface::Log> log = std::make_shared<RecordingSurface::Log>();
    int surfacesMade = 0;
    WidgetExpansionWindowController* controller = nullptr;

    void SetUp() override
    {
        SimDesktopBuilder().install();
        PalvoPreferences::shared().windowPosition.set(DockWindowPosition::bottom);
        // The factory counts its calls, which shows whether the controller reuses its surface or
        // asks for another.
        controller = &WidgetExpansionWindowController::install([this] {
            ++surfacesMade;
            return std::make_unique<RecordingSurface>(log);
        });
    }
    void present(const QString& tileID, WidgetKind kind = WidgetKind::calendar())
    {
        controller->presentExpansion(widget(kind), tileID, 12, TileSpan::one, Rect(400, 0, 60, 60));
    }
    int holds() const { return DockInteractionHolds::shared().activeCount(); }
};

TEST_F(WidgetExpansionController, PresentsOneWindowAndHoldsTheDockOnce)
{
    present("a");
    present("a");
    present("b", WidgetKind::nowPlaying());
    // Repeating a tile and moving to another one both reuse the surface and the hold. A hold taken
    // per present would outnumber the releases and leave the dock held.
    EXPECT_EQ(surfacesMade, 1);
    EXPECT_EQ(holds(), 1);
    ASSERT_EQ(log->presents.size(), 3);
    EXPECT_EQ(log->presents.last().span, TileSpan::four);
    EXPECT_EQ(log->presents.last().contentSize, (Size { 400, 160 }));
    // It slides up 12 points into place above the tile.
    EXPECT_EQ(log->finals.last().origin, (Point { 222, 60 }));
    EXPECT_EQ(log->starts.last().origin, (Point { 222, 48 }));
    EXPECT_EQ(TileWidgetExpansions::shared().activeSourceTileID().get(), std::optional<QString>("b"));
}

TEST_F(WidgetExpansionController, LeavingTheTileDismissesAfterTheGracePeriod)
{
    present("a");
    controller->scheduleDismiss("a");
    // The two steps bracket the grace period: the tile is still current at 0.11 seconds and gone
    // at 0.13.
    advance(0.11);
    EXPECT_EQ(controller->currentTileID(), std::optional<QString>("a"));
    advance(0.02);
    EXPECT_EQ(controller->currentTileID(), std::nullopt);
    EXPECT_EQ(holds(), 0);
    EXPECT_EQ(TileWidgetExpansions::shared().activeSourceTileID().get(), std::nullopt);
    EXPECT_EQ(log->slideOuts, 1);
    // The dock is already free and the tile cleared here, but the window stays up until the
    // slide-out has run.
    EXPECT_TRUE(log->visible);
    advance(0.18);
    EXPECT_FALSE(log->visible);
}

TEST_F(WidgetExpansionController, ThePointerInTheWindowKeepsItUntilItLeaves)
{
    present("a");
    controller->scheduleDismiss("a");
    advance(0.05);
    // Entering the window within the grace period cancels the dismissal already under way;
    // otherwise it would vanish while the pointer is on its way to it.
    controller->setPreviewHovered(true, "a");
    // The tile's own leave is ignored while the window is hovered.
    controller->scheduleDismiss("a");
    advance(1);
    EXPECT_EQ(controller->currentTileID(), std::optional<QString>("a"));
    // Leaving the window starts a grace period of its own, after which it goes without any word
    // from the tile.
    controller->setPreviewHovered(false, "a");
    advance(0.13);
    EXPECT_EQ(controller->currentTileID(), std::nullopt);
}

TEST_F(WidgetExpansionController, StaleTileIdentifiersChangeNothing)
{
    present("a");
    // Taking over makes "b" the current tile, so late messages from "a" must neither close its
    // window nor mark it as hovered.
    present("b");
    controller->dismissExpansion("a");
    controller->scheduleDismiss("a");
    controller->setPreviewHovered(true, "a");
    advance(1);
    EXPECT_EQ(controller->currentTileID(), std::optional<QString>("b"));
    EXPECT_FALSE(controller->isPreviewHovered());
    EXPECT_EQ(holds(), 1);
}

TEST_F(WidgetExpansionController, APresentDuringTheSlideOutTakesTheWindowOver)
{
    present("a");
    controller->dismissExpansion("a");
    // Less than the slide-out, so the close for "a" is still pending when "b" arrives. It has to
    // be dropped, or it would shut the window that now belongs to "b".
    advance(0.1);
    present("b");
    advance(1);
    EXPECT_TRUE(log->visible);
    EXPECT_EQ(log->closes, 0);
    EXPECT_EQ(controller->currentTileID(), std::optional<QString>("b"));
    EXPECT_EQ(holds(), 1);
}

TEST(WidgetExpansionControllerWithoutWindow, PresentDoesNothing)
{
    SimDesktopBuilder().install();
    // The factory gives no surface. The controller must then record no tile and take no hold,
    // since no window would exist whose dismissal could release the dock.
    auto& controller = WidgetExpansionWindowController::install([] { return std::unique_ptr<WidgetExpansionSurface>(); });
    controller.presentExpansion(widget(WidgetKind::calendar()), "a", 12, TileSpan::one, Rect(0, 0, 60, 60));
    EXPECT_EQ(controller.currentTileID(), std::nullopt);
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
}

} // namespace
