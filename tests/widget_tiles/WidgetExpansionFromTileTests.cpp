#include "settings_store/PalvoPreferences.h"
#include "tests/tiles/TileViewModelTestSupport.h"
#include "widget_tiles/WidgetExpansionWindowController.h"

#include <gtest/gtest.h>

using namespace palvo;
using namespace palvo::test;

namespace {

// The controller owns the surface through a unique pointer, so the test keeps the other end of the
// shared optional and looks there instead of at the surface.
class ShownSurface final : public WidgetExpansionSurface {
public:
    explicit ShownSurface(std::shared_ptr<std::optional<Content>> shown) : shown_(std::move(shown)) {}
    void present(const Content& content, const Rect&, const Rect& final) override
    {
        *shown_ = content;
        frame_ = final;
    }
    // Leaves the content in place: sliding out is not closing, and the optional empties when close
    // is called.
    void slideOut(const Rect&) override {}
    void close() override { shown_->reset(); }
    bool isVisible() const override { return shown_->has_value(); }
    Rect frame() const override { return frame_; }

private:
    std::shared_ptr<std::optional<Content>> shown_;
    Rect frame_;
};

// The pointer resting on a widget tile opens its expansion after the hover delay;
// leaving the tile closes it after the grace period, and the dock is held meanwhile.
TEST(WidgetExpansionFromTile, HoverOpensAndLeavingCloses)
{
    TileWorld world;
    auto shown = std::make_shared<std::optional<WidgetExpansionSurface::Content>>();
    auto& controller = WidgetExpansionWindowController::install([shown] { return std::make_unique<ShownSurface>(shown); });
    PalvoPreferences::shared().widgetHoverPreviewDelay.set(0.3);
    // Lets the changed preference reach its listeners before the hover starts.
    runUntilIdle();
    const Tile tile { "pinned:calendar", WidgetTile { "com.apple.iCal:calendar", "Calendar", WidgetKind::calendar(), "com.apple.iCal", TileSpan::one } };
    auto view = world.view(tile, { 48, 64 });

    // The delay counts from here: after 0.29 seconds nothing is shown, and at 0.31 the 0.3 second
    // delay has passed.
    view->handleHover(true, QPointF(600, 836));
    advance(0.29);
    EXPECT_FALSE(shown->has_value());
    advance(0.02);
    ASSERT_TRUE(shown->has_value());
    // The expansion is known by the tile's identifier, not by that of the widget inside it.
    EXPECT_EQ((*shown)->tileID, "pinned:calendar");
    EXPECT_EQ((*shown)->contentSize, (Size { 240, 240 }));
    EXPECT_EQ(TileWidgetExpansions::shared().activeSourceTileID().get(), std::optional<QString>("pinned:calendar"));
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 1);

    view->handleHover(false);
    // The grace period is over, so the tile is forgotten and the dock released, although the
    // window is still sliding out and closes later.
    advance(0.13);
    EXPECT_EQ(controller.currentTileID(), std::nullopt);
    EXPECT_EQ(DockInteractionHolds::shared().activeCount(), 0);
    advance(0.2);
    EXPECT_FALSE(shown->has_value());
}

} // namespace
